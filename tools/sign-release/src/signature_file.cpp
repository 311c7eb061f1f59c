// The signature file of a release: its statement and the signature over the
// statement and the file's bytes, whichever library signs.
#include "release_signing/release_signing.h"
#include "shiftwell/download/release_statement.h"

namespace releasesigning {

std::string signatureFile(const Bytes& privateKey, const Bytes& file, const Release& release) {
    using namespace shiftwell::download;
    ReleaseSignature signature;
    signature.statement = ReleaseStatement{release.fileName, release.version, release.edition, file.size()};
    signature.signature = sign(privateKey, signedMessage(signature.statement, file));
    return signatureFileText(signature);
}

}  // namespace releasesigning
