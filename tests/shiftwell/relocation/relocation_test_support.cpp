/*
 * PhaseSandbox builds one isolated machine for each test. It makes a sandbox with C:\Upgrade and
 * the program files and documents folders, then wires a run context, copier, deployment and
 * relocation over its file system. The helpers only read state back for assertions: a text file's
 * lines, processing entries by prefix, and sorted folder listings.
 */
#include "relocation_test_support.h"
#include "test_support/fixed_clock.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

namespace reltest {

namespace {
std::tm fixedClock() { return testsupport::fixedTime(); }
}  // namespace

PhaseSandbox::PhaseSandbox() : box(world::Sandbox::create("shiftwell-phases")), fs(box.fileSystem()) {
    box.makeFolder("C:\\Upgrade");
    box.makeFolder(special.programFiles());
    box.makeFolder(special.documents());
    fs->setCurrentDirectory("C:\\Upgrade");
    // This runs after the current directory is set. Each later object takes the one before it by
    // reference, so this order must hold.
    context = std::make_unique<shiftwell::RunContext>(*fs, special, "C:\\Upgrade", view, fixedClock);
    context->m_AppPath = "C:\\Upgrade\\";
    copier = std::make_unique<shiftwell::VerifiedCopier>(*fs, ledger);
    deployment = std::make_unique<shiftwell::Deployment>(*context, *copier, ledger);
    relocation = std::make_unique<shiftwell::Relocation>(*context, *copier, *deployment);
}

std::vector<std::string> PhaseSandbox::lines(const std::string& winPath) const {
    const std::string text = box.readFile(winPath);
    std::vector<std::string> out;
    std::size_t from = 0;
    // Only lines ending in CR LF count, so "a\r\nb" yields just "a" and an empty file yields
    // nothing.
    for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) {
        out.push_back(text.substr(from, at - from));
    }
    return out;
}

std::vector<std::string> PhaseSandbox::processingStarting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : view.processing) {
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    }
    return out;
}

std::vector<std::string> PhaseSandbox::tree(const std::string& winFolder) const {
    namespace stdfs = std::filesystem;
    std::vector<std::string> out;
    const stdfs::path root = box.host(winFolder);
    // A missing folder lists as empty instead of letting the iterator throw.
    if (!stdfs::exists(root)) return out;
    for (const auto& e : stdfs::recursive_directory_iterator(root)) {
        std::string rel = stdfs::relative(e.path(), root).string();
        std::replace(rel.begin(), rel.end(), '/', '\\');
        // Folders get a trailing backslash and the sort is by byte, so "Rules\" comes before
        // "Rules\MyRule.sig" and both come before "desktop.ini".
        out.push_back(e.is_directory() ? rel + "\\" : rel);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace reltest
