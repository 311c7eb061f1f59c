/*
 * Works out the new program file's length for a dry-run plan: the size of the host file named by
 * --program-file when one is given, otherwise the bytes the server's signature statement
 * announces. Each source yields a variant holding either the length or a reason text.
 * PlannedProgramFileBytes turns a reason into one line on err and returns nothing, so the plan
 * counts no bytes for the file instead of failing.
 */
#include "shiftwell/unattended/planned_program_file.h"

#include <filesystem>
#include <system_error>
#include <variant>

#include "platform/host_path_text.h"
#include "shiftwell/download/release_statement.h"
#include "shiftwell/download/request_address.h"
#include "shiftwell/download/signature_check.h"
#include "shiftwell/download/transfer.h"

namespace shiftwell {
namespace {

// The length the server's signature file announces, or why it is not known.
std::variant<std::uint64_t, std::string> announcedBytes(const platform::DownloadSettings& settings) {
    const std::string address = download::requestAddress(settings);
    // An empty request address means there is nothing to fetch from, so the reason is returned
    // without any transfer.
    if (address.empty()) return std::string("no --program-file and no [download] base_address");
    const std::string sigAddress = download::signatureAddress(address);
    download::TransferLimits limits = download::TransferLimits::from(settings);
    // The reply is capped at the signature file's limit, so only a signature-sized reply is ever
    // read.
    limits.maxReplyBytes = download::kSignatureFileLimit;
    const download::TransferResult reply = download::fetchReply(sigAddress, limits);
    if (reply.failure) {
        return "its signature file could not be fetched from '" + sigAddress + "' (Error " +
               std::to_string(reply.failure->number) + ": " + reply.failure->description + ")";
    }
    // A transfer without failure can still carry a status outside 200–299, such as 404; that
    // status is reported with its code and the body is not parsed.
    if (reply.status < 200 || reply.status >= 300) {
        return "its signature file could not be fetched from '" + sigAddress + "' (HTTP status " +
               std::to_string(reply.status) + ")";
    }
    auto signature = download::readReleaseSignature(reply.bytes);
    if (const std::string* why = std::get_if<std::string>(&signature)) return "from '" + sigAddress + "': " + *why;
    return std::get<download::ReleaseSignature>(signature).statement.bytes;
}

}  // namespace

std::optional<std::uint64_t> PlannedProgramFileBytes(const platform::DownloadSettings& settings,
                                                    const std::optional<std::string>& programFile,
                                                    std::ostream& err) {
    std::variant<std::uint64_t, std::string> bytes;
    if (programFile) {
        std::error_code ec;
        // This error_code overload does not throw, so a missing or unreadable file becomes the
        // reason text carrying ec's message.
        const std::uintmax_t size = std::filesystem::file_size(platform::hostPath(*programFile), ec);
        bytes = ec ? std::variant<std::uint64_t, std::string>("--program-file " + *programFile + ": " + ec.message())
                   : std::variant<std::uint64_t, std::string>(static_cast<std::uint64_t>(size));
    } else {
        bytes = announcedBytes(settings);
    }
    if (const std::string* why = std::get_if<std::string>(&bytes)) {
        err << "shiftwell: the length of the new program file is not known (" << *why
            << "): the plan counts nothing for it" << std::endl;
        return std::nullopt;
    }
    return std::get<std::uint64_t>(bytes);
}

}  // namespace shiftwell
