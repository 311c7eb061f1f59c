// Helpers for tests of the windows: a message box that records instead of
// showing, the lines of a list as texts, and captions cut by their places.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/qt/message_box.h"

class QListWidget;
class QWidget;

namespace common::qt::testing {

struct ShownMessage {
    std::string title;
    std::string text;
    bool operator==(const ShownMessage&) const = default;
};

class RecordingMessageBox final : public MessageBox {
public:
    void show(QWidget* owner, const std::string& title, const std::string& text) override;

    std::vector<ShownMessage> shown;
    // Runs while the box "is open", to look at the window at that moment.
    std::function<void()> whileShown;
};

std::vector<std::string> listLines(const QListWidget& list);

// The controls of `window` whose caption is cut by the place they have
// (common::qt::controlsWithCutCaptions), each as "name: caption".
std::vector<std::string> cutCaptions(QWidget& window);

}  // namespace common::qt::testing
