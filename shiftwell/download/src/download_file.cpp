#include "shiftwell/download/download_file.h"

#include "shiftwell/download/ansi_text.h"
#include "shiftwell/download/request_address.h"
#include "shiftwell/download/verified_placement.h"

namespace shiftwell::download {
namespace {

TransferResult fetch(const std::string& address, const DownloadSetup& setup, DownloadOutlet& outlet) {
    return fetchReply(address, setup.limits, [&outlet](std::uint64_t received, std::uint64_t expected) {
        return outlet.transferGoesOn(received, expected);
    });
}

bool stopped(const TransferFailure& failure) { return failure.number == transfer_error::kStopped; }

}  // namespace

bool DownloadFile(const std::string& address, const std::string& destination,
                  platform::FileSystem& fs, const DownloadSetup& setup, DownloadOutlet& outlet) {
    if (address.empty()) {
        outlet.messageBox("No download address is set ([download] base_address).",
                          kDownloadErrorTitle, BoxIcon::Exclamation);
        return false;
    }
    const TransferResult reply = fetch(address, setup, outlet);
    if (reply.failure) {
        if (!stopped(*reply.failure)) {
            outlet.messageBox(downloadErrorText(reply.failure->number, address, destination,
                                                reply.failure->description),
                              kDownloadErrorTitle, BoxIcon::Exclamation);
        }
        return false;
    }
    if (reply.bytes.size() < kShortestProgramFile) {
        // A message from the server, such as a refusal, not the program.
        outlet.messageBox(ansiText(reply.bytes) + "\r\n", kDownloadErrorTitle, BoxIcon::Exclamation);
        return false;
    }
    const std::string sigAddress = signatureAddress(address);
    const TransferResult signature = fetch(sigAddress, setup, outlet);
    if (signature.failure) {
        if (!stopped(*signature.failure)) {
            ReportUnverified(address,
                             "its signature could not be fetched from '" + sigAddress + "' (Error " +
                                 std::to_string(signature.failure->number) + ": " +
                                 signature.failure->description + ")",
                             outlet);
        }
        return false;
    }
    return PlaceVerifiedFile(fs, reply.bytes, signature.bytes, sigAddress, setup.signingKey, address,
                             destination, outlet);
}

}  // namespace shiftwell::download
