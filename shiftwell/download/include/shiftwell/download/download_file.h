// DownloadFile of frmMsg, without the dialog: fetches the reply of the
// request address, takes a reply of fewer than 351 bytes for a message from
// the server, fetches the signature, and places a verified file.
#pragma once

#include <string>

#include "platform/file_system.h"
#include "shiftwell/download/download_outlet.h"
#include "shiftwell/download/transfer.h"

namespace shiftwell::download {

// The shortest reply taken for a program file.
inline constexpr std::size_t kShortestProgramFile = 351;

struct DownloadSetup {
    TransferLimits limits;
    std::string signingKey;  // [download] signing_key
};

// True when the file was received, verified and written to `destination`
// (a Windows path). Every failure is reported in a box under
// "Download Error", except a transfer stopped by the outlet (the dialog was
// left); nothing is written then.
bool DownloadFile(const std::string& address, const std::string& destination,
                  platform::FileSystem& fs, const DownloadSetup& setup, DownloadOutlet& outlet);

}  // namespace shiftwell::download
