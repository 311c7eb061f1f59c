// The eleven sample rule files delivered beside Shiftwell, in the order they
// are copied, with the "Sample Rules" subfolder each goes to.
#pragma once

#include <array>

namespace shiftwell {

struct SampleRule {
    const char* file;       // with its leading "\"
    const char* subfolder;  // under the installation's folder
};

inline constexpr char kSignalRules[] = "Sample Rules\\Signal Rules";
inline constexpr char kSizingRules[] = "Sample Rules\\Position Sizing Rules";

inline constexpr std::array<SampleRule, 11> kSampleRules{{
    {"\\#8913_Step.Sig", kSignalRules},
    {"\\#8913_Step_Batch.Sig", kSignalRules},
    {"\\MVO BATCH futures.sig", kSignalRules},
    {"\\MVO BATCH funds.sig", kSignalRules},
    {"\\Returns_to_GBL.sig", kSignalRules},
    {"\\Returns_to_GBL_Futures_#8913.sig", kSignalRules},
    {"\\view_Covariance_Matrix_to_GBL.sig", kSignalRules},
    {"\\view_RiskFreeRate_to_GBL[1].sig", kSignalRules},
    {"\\#8913_Step.Siz", kSizingRules},
    {"\\ReAllocate.siz", kSizingRules},
    {"\\reAllocate_Futures_#8913.siz", kSizingRules},
}};

}  // namespace shiftwell
