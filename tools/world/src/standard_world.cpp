#include "world/standard_world.h"

#include "platform/special_folders.h"
#include "world/btr_record.h"
#include "world/orders_database.h"

namespace world {

namespace {

std::string join(std::string_view folder, std::string_view name) {
    std::string out(folder);
    if (!out.empty() && out.back() != '\\') out += '\\';
    out += name;
    return out;
}

std::string gblName(const std::string& folder) {
    return folder.substr(folder.find_last_of('\\') + 1);
}

void buildInstallation(const Sandbox& box, const Installation& inst, int serial) {
    const std::string& f = inst.folder;
    box.writeFile(join(f, "Quorvanta.Exe"), "MZ old Quorvanta program\n");
    writeOldDatabase(box.host(join(f, "Quorvanta.MDB")), serial);
    box.writeFile(join(f, "im32.dll"), "MZ im32\n");
    box.writeFile(join(f, "vbis5032.dll"), "MZ vbis5032\n");
    box.writeFile(join(f, "Setup.EXE"), "MZ setup\n");
    box.writeFile(join(f, "Notes.txt"), "operator notes of " + f + "\r\n");
    box.writeFile(join(f, "Rules\\MyRule.sig"), "rule of " + gblName(f) + "\r\n");
    box.writeFile(join(f, "Rules\\Sizing\\Half.siz"), "size half\r\n");
    if (inst.layoutFile) box.writeFile(join(f, "QuorAtbLayout.atb"), "layout\r\n");
    if (inst.gblFiles) {
        // A.GBL has its partner A.001; a name in other capitals has none.
        box.writeFile(join(f, "Rules.GBL"), "old global rules\r\n");
        box.writeFile(join(f, "Rules.001"), "partner of Rules.GBL\r\n");
        box.writeFile(join(f, "Layout.gbl"), "old global layout\r\n");
        box.writeFile(join(f, "Layout.001"), "no partner: Layout.gbl is not in capitals\r\n");
        box.writeFile(join(f, "Rules\\Old.GBL"), "a GBL file in a subfolder\r\n");
    }
    box.writeFile(join(f, "desktop.ini"), "[.ShellClassInfo]\r\n");
    box.setHidden(join(f, "desktop.ini"));

    std::string index;
    int record = 0;
    for (const auto& location : inst.dataLocations) {
        index += makeBtrRecord(location, serial * 10 + ++record);
        const std::string eod = join(location, "Quorvanta_RA");
        box.writeFile(join(eod, "Day" + std::to_string(serial) + ".EOD"), "end of day\r\n");
    }
    box.writeFile(join(f, "DataTables\\Q_IDX1.BTR"), index);
    box.writeFile(join(f, "DataTables\\Q_DAT1.BTR"), std::string(64, '\x01'));
}

}  // namespace

std::string defaultDocumentsFolder() { return platform::SpecialFolders(platform::Settings{}).documents(); }

WorldSpec standardWorldSpec(std::optional<std::filesystem::path> distFolder) {
    WorldSpec spec;
    spec.installations = {
        {"D:\\Trading\\Stocks", {"C:\\DATA\\CLCDATA\\", "D:\\Quotes\\", "c:\\data\\clcdata\\Stocks\\"}, true, true},
        {"D:\\Trading\\Quorvanta", {"C:\\Data\\CLCDATA\\"}, false, true},
        {"C:\\Program Files\\Quorvanta", {"C:\\Data\\CLCDATA\\"}, false, true},
    };
    spec.distFolder = std::move(distFolder);
    return spec;
}

void buildWorld(const Sandbox& box, const WorldSpec& spec) {
    const platform::SpecialFolders special{platform::Settings{}};
    box.makeFolder(special.programFiles());
    box.makeFolder(special.documents());
    box.makeFolder(special.system());
    if (spec.sharedData) {
        box.writeFile("C:\\Data\\CLCDATA\\Master.dat", "master list\r\n");
        box.writeFile("C:\\Data\\CLCDATA\\Stocks\\IBM.dat", "IBM quotes\r\n");
    }
    int serial = 0;
    for (const auto& inst : spec.installations) buildInstallation(box, inst, ++serial);
    if (spec.distFolder) box.copyHostFolder(*spec.distFolder, spec.upgradeFolder);
}

}  // namespace world
