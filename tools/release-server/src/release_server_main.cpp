// release-server: serves a program file and its signature on loopback until
// it is stopped (SIGINT or SIGTERM). Prints its base address on the first
// line of standard output.
#include <signal.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "release_server/release_server.h"

namespace {

// Only --help writes this to standard output; every usage error writes it to standard error after
// the problem line.
constexpr char kUsage[] =
    "Usage: release-server --file FILE [--signature SIG] [--port N] [--tls CERT KEY]\n"
    "                      [--message TEXT [--status N] | --redirect URL |\n"
    "                       --stall [--sent-bytes N] | --trickle | --cut-after N]\n"
    "Serves FILE at http://127.0.0.1:PORT/cgi-bin/download.cgi?f=dl&v=3&b and SIG\n"
    "(default FILE.sig) at the same address followed by &sig; with --tls over\n"
    "https, with the certificate CERT (PEM, its chain after it) and its key KEY.\n"
    "In place of the file:\n"
    "  --message TEXT   answer with TEXT (a server message), with status N (200)\n"
    "  --redirect URL   answer with a redirect to URL\n"
    "  --stall          send the first 100 bytes (or N of --sent-bytes), then nothing\n"
    "  --cut-after N    send N bytes, then close the connection\n"
    "  --trickle        send the file one byte every 100 ms\n"
    "Prints http://127.0.0.1:PORT on its first line; runs until SIGINT or SIGTERM.\n";

// Reads the whole file as bytes. It returns false only when the file cannot be opened, and an
// empty file reads as empty bytes.
bool readFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

// Status 2 marks a bad command line, including a file that cannot be read.
int usage(const std::string& problem) {
    std::cerr << "release-server: " << problem << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    releaseserver::Release release;
    std::string file;
    std::string signature;
    int port = 0;
    std::optional<releaseserver::Tls> tls;
    // Options without a value are matched first, so --stall and --trickle also work as the last
    // argument. Any other option needs a following argument or it fails as missing a value. A
    // later answer option overrides an earlier one: --stall followed by --message TEXT gives a
    // Message answer.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--help") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--stall") {
            release.answer = releaseserver::Answer::Stall;
        } else if (a == "--trickle") {
            release.answer = releaseserver::Answer::Trickle;
        } else if (a == "--tls" && i + 2 < args.size()) {
            tls = releaseserver::Tls{args[i + 1], args[i + 2]};
            i += 2;
        } else if (!hasValue) {
            return usage("unknown option or missing value: " + a);
        } else if (a == "--file") {
            file = args[++i];
        } else if (a == "--signature") {
            signature = args[++i];
        } else if (a == "--port") {
            // 0, the default, lets the server pick a free port, which is printed below.
            port = std::stoi(args[++i]);
        } else if (a == "--message") {
            release.answer = releaseserver::Answer::Message;
            release.message = args[++i];
        } else if (a == "--status") {
            // Sets only the status, so it may come before or after --message; it applies only to a
            // Message answer.
            release.status = std::stoi(args[++i]);
        } else if (a == "--redirect") {
            release.answer = releaseserver::Answer::Redirect;
            release.location = args[++i];
        } else if (a == "--sent-bytes") {
            // Sets only the count. --stall uses it, and --cut-after sets its own count, so
            // whichever of the two comes later wins.
            release.sentBytes = std::stoul(args[++i]);
        } else if (a == "--cut-after") {
            release.answer = releaseserver::Answer::CutShort;
            release.sentBytes = std::stoul(args[++i]);
        } else {
            return usage("unknown option " + a);
        }
    }
    if (file.empty()) {
        return usage("--file is needed");
    }
    if (signature.empty()) {
        // The default path adds ".sig" to FILE, so build/prog is paired with build/prog.sig.
        signature = file + ".sig";
    }
    // Both files are read once before serving, so later changes on disk are not served.
    if (!readFile(file, release.file)) {
        return usage("cannot read " + file);
    }
    if (!readFile(signature, release.signature)) {
        return usage("cannot read " + signature);
    }

    // The server's threads inherit the blocked signals; this thread waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must happen before the server is built: a thread started earlier would not have the signals
    // blocked and could receive one with its default action, which ends the process without
    // running the server's destructor.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    try {
        releaseserver::ReleaseServer server(release, port, tls);
        // std::endl flushes, so a parent that reads the first line through a pipe gets the address
        // at once.
        std::cout << server.baseAddress() << std::endl;
        int received = 0;
        // Returns when SIGINT or SIGTERM arrives. Leaving the try block destroys the server, which
        // stops it and joins its thread before status 0.
        sigwait(&stopSignals, &received);
    } catch (const std::exception& error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
    return 0;
}
