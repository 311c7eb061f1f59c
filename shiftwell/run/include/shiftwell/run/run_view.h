// What Shiftwell's run core needs of the window it runs in: the outlets of the
// progress channel and the few window facilities the routines use. The Qt
// window, the unattended front end and the tests implement it.
#pragma once

#include <string>

#include "common/list_box.h"

namespace shiftwell {

enum class ListId { Processing, AutoPaths, Destination };  // lstProcessing, lstAutoPaths, lstDestination
enum class LabelId { CurrentlySelected, AutoFind };          // lblCurrentlySelected, lblAutoFind

class RunView {
public:
    virtual ~RunView() = default;

    // How lines of a list are measured and which widget mirrors it. Asked
    // once, when the core is made. Defaults: characters counted, no widget.
    virtual const common::TextMeasurer& measurer(ListId /*list*/) {
        return common::characterCounter();
    }
    virtual common::ListBoxObserver* listObserver(ListId /*list*/) { return nullptr; }

    // lblStatus took a new text.
    virtual void statusChanged(const std::string& /*text*/) {}
    virtual void labelChanged(LabelId /*label*/, const std::string& /*text*/) {}
    // lblCurrentlySelected took its error look (red, yellow text) or its normal one.
    virtual void selectedLabelLook(bool /*error*/) {}
    virtual void continueInstallEnabled(bool /*enabled*/) {}

    // A modal box with an OK button; returns when it is closed.
    virtual void messageBox(const std::string& text, const std::string& title) = 0;
    // Busy (hourglass) or normal mouse pointer.
    virtual void busyPointer(bool /*busy*/) {}
    // Lets pending window events run (repaint, a click on Cancel).
    virtual void doEvents() {}
    // The main window has been unloaded: the program ends.
    virtual void mainWindowClosed() {}
};

}  // namespace shiftwell
