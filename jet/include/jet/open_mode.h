// How a database file is opened.
#pragma once

namespace jet {

enum class OpenMode { ReadOnly, ReadWrite };

}  // namespace jet
