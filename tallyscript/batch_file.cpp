#include "batch_file.h"

#include "platform/files.h"

namespace tallyscript {

std::string batchLine1(const BatchPaths& paths) {
    return paths.converter + " " + paths.yieldFile + " " + paths.priceFile;
}

void writeBatchFile(platform::FileSystem& fs, const BatchPaths& paths) {
    platform::TextWriter batch =
        platform::TextWriter::open(fs, paths.batchFile, platform::TextMode::Output);
    batch.writeLine(batchLine1(paths));
    batch.writeLine(kBatchLine2);
    batch.close();
}

}  // namespace tallyscript
