// sign-release: makes the key pair that signs program files and the
// signature files the release server delivers.
#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "release_signing/release_signing.h"
#include "shiftwell/download/base64.h"

namespace {

constexpr char kUsage[] =
    "Usage: sign-release keygen KEYFILE        new key pair: the private key (base64) into\n"
    "                                          KEYFILE, the public key printed for\n"
    "                                          [download] signing_key\n"
    "       sign-release public KEYFILE        print the public key of KEYFILE\n"
    "       sign-release sign KEYFILE FILE [--base64]\n"
    "                                          write FILE.sig: the 64-byte signature of\n"
    "                                          FILE, or its base64 text\n";

using releasesigning::Bytes;

Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

Bytes readPrivateKey(const std::string& path) {
    const Bytes text = readBytes(path);
    auto key = shiftwell::download::base64Decode(std::string(text.begin(), text.end()));
    if (!key || key->size() != 32) throw std::runtime_error(path + " does not hold a base64 Ed25519 private key");
    return *key;
}

int run(const std::vector<std::string>& args) {
    using shiftwell::download::base64Encode;
    if (args.size() == 2 && args[0] == "keygen") {
        const releasesigning::KeyPair pair = releasesigning::generateKeyPair();
        const mode_t old = ::umask(077);
        writeText(args[1], base64Encode(pair.privateKey) + "\n");
        ::umask(old);
        std::cout << base64Encode(pair.publicKey) << std::endl;
        return 0;
    }
    if (args.size() == 2 && args[0] == "public") {
        std::cout << base64Encode(releasesigning::publicKeyOf(readPrivateKey(args[1]))) << std::endl;
        return 0;
    }
    if ((args.size() == 3 || (args.size() == 4 && args[3] == "--base64")) && args[0] == "sign") {
        const Bytes signature = releasesigning::sign(readPrivateKey(args[1]), readBytes(args[2]));
        writeText(args[2] + ".sig", args.size() == 4 ? base64Encode(signature) + "\n"
                                                     : std::string(signature.begin(), signature.end()));
        return 0;
    }
    std::cerr << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        std::cerr << "sign-release: " << error.what() << std::endl;
        return 1;
    }
}
