/*
 * Downloads the program file and hands it on for signature checking and placement. DownloadFile
 * fetches the address, with progress going through the outlet. It refuses failures, short replies
 * and non-success statuses with a message box. fetchSignature then gets the detached signature
 * from the file's final server, after redirects, and PlaceVerifiedFile receives both. A stop ends
 * each step with false and no message.
 */
#include "shiftwell/download/download_file.h"

#include "shiftwell/download/ansi_text.h"
#include "shiftwell/download/request_address.h"
#include "shiftwell/download/signature_check.h"
#include "shiftwell/download/verified_placement.h"

namespace shiftwell::download {
namespace {

// An empty origin puts no limit on servers; with an origin, fetchReply refuses addresses and
// redirects that lead anywhere else.
TransferResult fetch(const std::string& address, const TransferLimits& limits, DownloadOutlet& outlet,
                     const std::string& origin = {}) {
    return fetchReply(
        address, limits,
        [&outlet](std::uint64_t received, std::uint64_t expected) {
            // Progress goes to the outlet, and its answer is returned to the transfer unchanged.
            return outlet.transferGoesOn(received, expected);
        },
        origin);
}

bool stopped(const TransferFailure& failure) { return failure.number == transfer_error::kStopped; }

bool answered(long status) { return status >= 200 && status < 300; }

std::string statusText(long status) { return "The server answered with HTTP status " + std::to_string(status); }

// The signature comes from the server that sent the file, and is small.
bool fetchSignature(const TransferResult& file, const std::string& address, const DownloadSetup& setup,
                    DownloadOutlet& outlet, std::string& sigAddress, std::vector<std::uint8_t>& signature) {
    // Built from finalAddress, so after redirects the signature is requested from the server that
    // served the file; sigAddress is set even when the fetch then fails.
    sigAddress = signatureAddress(file.finalAddress);
    TransferLimits limits = setup.limits;
    // The signature reply is capped at kSignatureFileLimit instead of the program's size limit.
    limits.maxReplyBytes = kSignatureFileLimit;
    TransferResult reply = fetch(sigAddress, limits, outlet, originOf(file.finalAddress));
    // A stop returns false without calling ReportUnverified.
    if (reply.failure && stopped(*reply.failure)) {
        return false;
    }
    // A transfer that completed with a non-2xx status becomes a failure, so it is reported like
    // any other failure.
    if (!reply.failure && !answered(reply.status)) {
        reply.failure = TransferFailure{transfer_error::kFailed, statusText(reply.status)};
    }
    if (reply.failure) {
        ReportUnverified(address,
                         "its signature could not be fetched from '" + sigAddress + "' (Error " +
                             std::to_string(reply.failure->number) + ": " + reply.failure->description + ")",
                         outlet);
        return false;
    }
    signature = std::move(reply.bytes);
    return true;
}

}  // namespace

bool DownloadFile(const std::string& address, const std::string& destination,
                  platform::FileSystem& fs, const DownloadSetup& setup, DownloadOutlet& outlet) {
    if (address.empty()) {
        outlet.messageBox("No download address is set ([download] base_address).",
                          kDownloadErrorTitle, BoxIcon::Exclamation);
        return false;
    }
    const TransferResult reply = fetch(address, setup.limits, outlet);
    if (reply.failure) {
        if (!stopped(*reply.failure)) {
            outlet.messageBox(downloadErrorText(reply.failure->number, address, destination,
                                                reply.failure->description),
                              kDownloadErrorTitle, BoxIcon::Exclamation);
        }
        return false;
    }
    // For example, a short 403 page and an empty 200 reply both land here; an empty 404 does not.
    if (reply.bytes.size() < kShortestProgramFile && (!reply.bytes.empty() || answered(reply.status))) {
        // A message from the server, such as a refusal, not the program,
        // whatever status it came with. (An error status without any text
        // is told by its status below.)
        outlet.messageBox(ansiText(reply.bytes) + "\r\n", kDownloadErrorTitle, BoxIcon::Exclamation);
        return false;
    }
    // Reached with an error status only when the body is empty or holds at least
    // kShortestProgramFile bytes.
    if (!answered(reply.status)) {
        outlet.messageBox(downloadErrorText(transfer_error::kFailed, address, destination, statusText(reply.status)),
                          kDownloadErrorTitle, BoxIcon::Exclamation);
        return false;
    }
    std::string sigAddress;
    std::vector<std::uint8_t> signature;
    if (!fetchSignature(reply, address, setup, outlet, sigAddress, signature)) {
        return false;
    }
    // The signing key setting and the signature's address travel with the bytes to
    // PlaceVerifiedFile.
    return PlaceVerifiedFile(fs, reply.bytes, signature, sigAddress, setup.signingKey, address, destination,
                             outlet);
}

}  // namespace shiftwell::download
