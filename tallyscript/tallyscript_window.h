// Tallyscript's window: an instruction, a message list and two buttons; the
// first button writes the batch file that runs the yield-to-price converter.
#pragma once

#include <string>

#include <QWidget>

#include "platform/environment.h"

class QLabel;
class QPushButton;
class QResizeEvent;

namespace common::qt {
class ListBoxWidget;
class MessageBox;
}  // namespace common::qt

namespace tallyscript {

inline constexpr const char* kCaption = "Create Yield to Price Batch File";
inline constexpr const char* kProgramName = "Tallyscript";  // title of its message boxes
extern const char* const kInstruction;

class frmMain : public QWidget {
public:
    // `env` and `messages` must outlive the window.
    frmMain(platform::Environment& env, common::qt::MessageBox& messages,
            QWidget* parent = nullptr);

    // Shows the window and checks that the program runs from the Data folder.
    // Returns false when it did not: the window has told so and closed.
    bool open();

    // The list's horizontal scroll range: its widest line plus 60 pixels.
    void SetListboxScrollbar(common::qt::ListBoxWidget& list) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

public:
    // Pixels where the design had one: more than 1 when this machine's fonts
    // need more room than the design gave a caption (set by open()).
    double scale() const { return scale_; }

private:
    // The design places at `scale`; the label takes the window's inner width.
    void placeControls(double scale);
    bool checkFolder();
    void cmdCreate_Click();
    void reportFailure(int errorNumber);
    void setButtonsEnabled(bool enabled);
    std::string documentsFolder() const;
    void AddProcessingItem(const std::string& text);

    platform::Environment& env_;
    common::qt::MessageBox& messages_;
    QLabel* Label1;
    common::qt::ListBoxWidget* lstBox;
    QPushButton* cmdCreate;
    QPushButton* cmdExit;
    double scale_ = 1.0;
};

}  // namespace tallyscript
