// Dirscout's window: a list and two buttons; the first button lists the
// program's folder and the default folder of its data.
#pragma once

#include <string>

#include <QWidget>

#include "platform/environment.h"

class QPushButton;
class QResizeEvent;

namespace common::qt {
class ListBoxWidget;
}

namespace dirscout {

inline constexpr const char* kCaption = "Quorvanta Paths";

class frmMain : public QWidget {
public:
    // `env` must outlive the window. Loading makes the program's folder the
    // current folder.
    explicit frmMain(platform::Environment& env, QWidget* parent = nullptr);

    // The last component of a folder path; the program's folder for an empty one.
    std::string GetExeName(const std::string& sPathName) const;
    // The list's horizontal scroll range: its widest line plus 60 pixels.
    void SetListboxScrollbar(common::qt::ListBoxWidget& list) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Form_Load();
    void cmdGetDirscout_Click();
    void AddProcessingItem(const std::string& text);

    platform::Environment& env_;
    common::qt::ListBoxWidget* lstBox;
    QPushButton* cmdGetDirscout;
    QPushButton* cmdExit;
};

}  // namespace dirscout
