// sign-release: makes the key pair that signs program files and the
// signature files, with their release statement, that the release server
// delivers.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "release_signing/release_signing.h"
#include "shiftwell/download/base64.h"
#include "shiftwell/download/release_statement.h"

namespace {

// The usage text is printed for any command line that matches none of the three forms.
constexpr char kUsage[] =
    "Usage: sign-release keygen KEYFILE        new key pair: the private key (base64) into\n"
    "                                          KEYFILE, the public key printed for\n"
    "                                          [download] signing_key\n"
    "       sign-release public KEYFILE        print the public key of KEYFILE\n"
    "       sign-release sign KEYFILE FILE --version V [--edition E] [--name NAME]\n"
    "                                          write FILE.sig: the release statement (the\n"
    "                                          file's NAME, default FILE's own name; the\n"
    "                                          version V the upgrade asks for, 3 today;\n"
    "                                          the edition E, default the one the file's\n"
    "                                          marker names) and the signature over it\n"
    "                                          and FILE's bytes\n";

using releasesigning::Bytes;

// Reads the whole file as raw bytes; a path that cannot be opened throws, and an empty file gives
// an empty vector.
Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Truncates any existing file; an open or write failure only shows up when the flush fails, and
// that throws.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

// The whole file goes to the base64 decoder; anything that does not decode, or decodes to other
// than 32 bytes, throws naming the path.
Bytes readPrivateKey(const std::string& path) {
    const Bytes text = readBytes(path);
    auto key = shiftwell::download::base64Decode(std::string(text.begin(), text.end()));
    if (!key || key->size() != 32) throw std::runtime_error(path + " does not hold a base64 Ed25519 private key");
    return *key;
}

// Picks the command from the first argument together with the argument count; anything else prints
// the usage and returns 2.
int run(const std::vector<std::string>& args) {
    using shiftwell::download::base64Encode;
    if (args.size() == 2 && args[0] == "keygen") {
        const releasesigning::KeyPair pair = releasesigning::generateKeyPair();
        // Under umask 077 the new key file gets no group or other permissions; the previous mask
        // is put back right after the write.
        const mode_t old = ::umask(077);
        writeText(args[1], base64Encode(pair.privateKey) + "\n");
        ::umask(old);
        // Only the public key goes to standard output; the private key goes only into KEYFILE.
        std::cout << base64Encode(pair.publicKey) << std::endl;
        return 0;
    }
    if (args.size() == 2 && args[0] == "public") {
        std::cout << base64Encode(releasesigning::publicKeyOf(readPrivateKey(args[1]))) << std::endl;
        return 0;
    }
    if (args.size() >= 3 && args[0] == "sign") {
        const Bytes file = readBytes(args[2]);
        // Defaults: the name is FILE's last path component, the version is empty, and the edition
        // is whatever editionOf finds in the file's bytes.
        releasesigning::Release release{std::filesystem::path(args[2]).filename().string(), "",
                                        shiftwell::download::editionOf(file)};
        // Options are read in name and value pairs, so "--version 3 --name X" is taken at i = 3
        // and i = 5; a name without a value, or an unknown name, throws.
        for (std::size_t i = 3; i < args.size(); i += 2) {
            if (i + 1 >= args.size()) throw std::runtime_error(args[i] + " needs a value");
            if (args[i] == "--version") release.version = args[i + 1];
            else if (args[i] == "--edition") release.edition = args[i + 1];
            else if (args[i] == "--name") release.fileName = args[i + 1];
            else throw std::runtime_error("unknown option " + args[i]);
        }
        // The version has no default, and an edition is needed whether it comes from the marker or
        // from --edition.
        if (release.version.empty()) throw std::runtime_error("--version is needed (the upgrade asks for 3)");
        if (release.edition.empty()) {
            throw std::runtime_error(args[2] + " carries no edition marker; name the edition with --edition");
        }
        // The key is read only after the options pass, and the signature is written beside FILE as
        // FILE.sig.
        writeText(args[2] + ".sig", releasesigning::signatureFile(readPrivateKey(args[1]), file, release));
        return 0;
    }
    std::cerr << kUsage;
    return 2;
}

}  // namespace

// Any exception becomes a message on standard error and exit status 1; usage errors keep status 2
// from run.
int main(int argc, char** argv) {
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        std::cerr << "sign-release: " << error.what() << std::endl;
        return 1;
    }
}
