#include "read/text_index_key.h"

namespace jet {

bool appendTextKey(std::vector<uint8_t>& key, std::string_view text, const Column&,
                   JetVersion) {
    key.insert(key.end(), text.begin(), text.end());
    return false;
}

}  // namespace jet
