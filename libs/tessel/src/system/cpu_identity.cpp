#include "system/cpu_identity.h"

#include <cstdio>
#include <cstring>

namespace tessel::cpu {

namespace {

// Unpacks the bytes lowest first, the order in which cpuid stores text, so 0x68747541 gives
// "Auth". The result is four characters long even when some are NUL, so callers trim after
// joining.
std::string registerText(uint32_t value)
{
    std::string text(4, '\0');
    for (int i = 0; i < 4; ++i)
        text[static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
    return text;
}

// Extended leaf 0 carries the highest extended leaf number in EAX. A zeroed block gives 0, which
// fails each "at least 0x8000000x" test made on it.
uint32_t highestExtended(const LeafBlock& leaves)
{
    return leaves.extended[0].eax;
}

const TesCpuLeaf& extendedLeaf(const LeafBlock& leaves, uint32_t leaf)
{
    static const TesCpuLeaf none{};
    const uint32_t index = leaf - 0x80000000u;
    return index < 64 ? leaves.extended[index] : none;
}

std::string brandString(const LeafBlock& leaves)
{
    std::string brand;
    // The text spans three leaves of 16 bytes, so the last of them must be reported before any is
    // used.
    if (highestExtended(leaves) < 0x80000004u)
        return brand;
    for (uint32_t leaf = 0x80000002u; leaf <= 0x80000004u; ++leaf) {
        const auto& l = extendedLeaf(leaves, leaf);
        brand += registerText(l.eax) + registerText(l.ebx) + registerText(l.ecx) + registerText(l.edx);
    }
    // NUL padding from the registers would count as characters in a std::string, so the text is
    // cut at the first NUL. A brand of nothing but spaces becomes empty, which sends summarize to
    // the name table.
    brand.resize(std::strlen(brand.c_str()));
    const size_t first = brand.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : brand.substr(first);
}

struct Signature {
    int32_t baseFamily, baseModel, extendedModel, extendedFamily, stepping;
};

uint32_t vendorKey(const LeafBlock& leaves)
{
    return leaves.basic[0].ebx ^ leaves.basic[0].edx ^ leaves.basic[0].ecx;
}

Signature signatureOf(const LeafBlock& leaves)
{
    const bool amd = vendorKey(leaves) == kAmdVendorKey;
    const uint32_t eax = amd && highestExtended(leaves) >= 0x80000001u ? extendedLeaf(leaves, 0x80000001u).eax
                                                                       : leaves.basic[1].eax;
    return {static_cast<int32_t>(eax >> 8 & 0xF), static_cast<int32_t>(eax >> 4 & 0xF),
            static_cast<int32_t>(eax >> 16 & 0xF), static_cast<int32_t>(eax >> 20 & 0xFF),
            static_cast<int32_t>(leaves.basic[1].eax & 0xF)};
}

} // namespace

// The vendor text lies in EBX, EDX, ECX, in that order; joining the registers alphabetically would
// scramble it.
std::string vendorOf(const LeafBlock& leaves)
{
    const auto& l = leaves.basic[0];
    std::string vendor = registerText(l.ebx) + registerText(l.edx) + registerText(l.ecx);
    vendor.resize(std::strlen(vendor.c_str()));
    return vendor.empty() ? "Unknown" : vendor;
}

std::string nameFromTable(const std::string& vendor, int32_t family, int32_t model)
{
    if (vendor == "AuthenticAMD") {
        switch (family) {
        case 4:
            return "AMD Am486/Am5x86";
        case 5:
            switch (model) {
            case 0:
            case 1:
                return "AMD K5";
            case 6:
            case 7:
                return "AMD K6";
            case 8:
                return "AMD K6-2";
            case 9:
                return "AMD K6-3";
            default:
                return "AMD Prosesser (Family 5)";
            }
        case 6:
            return "AMD Athlon/Duron";
        default:
            return "AMD Prosesser";
        }
    }
    if (vendor == "GenuineIntel") {
        switch (family) {
        case 4:
            switch (model) {
            case 1:
                return "Intel 486DX";
            case 2:
                return "Intel 486SX";
            case 3:
                return "Intel 486DX2";
            case 4:
                return "Intel 486SL";
            case 5:
                return "Intel 486SX2";
            case 7:
                return "Intel 486DX2E";
            case 8:
                return "Intel 486DX4";
            default:
                return "Intel Prosesser (Family 4)";
            }
        case 5:
            if (model >= 1 && model <= 3)
                return "Intel Pentium";
            return model == 4 ? "Intel Pentium MMX" : "Intel Prosesser (Family 5)";
        case 6:
            switch (model) {
            case 1:
                return "Intel Pentium Pro";
            case 3:
                return "Intel Pentium II";
            case 5:
                return "Intel Pentium II/Celeron/Xeon";
            case 6:
                return "Intel Celeron";
            case 7:
                return "Intel Pentium III/Xeon";
            case 8:
                return "Intel Pentium III/Celeron/Xeon";
            case 9:
                return "Intel Pentium M";
            case 10:
                return "Intel Xeon";
            case 11:
                return "Intel Pentium III";
            case 12:
                return "Intel Pentium M";
            default:
                return "Intel Prosesser (Family 6)";
            }
        default:
            return "Intel Prosesser";
        }
    }
    static const struct {
        const char* vendor;
        const char* name;
    } others[] = {
        {"CentaurHauls", "Centaur Prosesser"}, {"Compaq FX32!", "Compaq Prosesser"},
        {"CyrixInstead", "Cyrix Prosesser"},   {"GenuineTMx86", "Transmeta Prosesser"},
        {"Geode By NSC", "NSC Prosesser"},     {"NexGenDriven", "NexGen Prosesser"},
        {"UMC UMC UMC ", "UMC Prosesser"},     {"RiseRiseRise", "Rise Prosesser"},
    };
    for (const auto& o : others)
        if (vendor == o.vendor)
            return o.name;
    return "Unknown";
}

void summarize(const LeafBlock& leaves, TesCpuSummary& summary)
{
    const Signature s = signatureOf(leaves);
    summary.family = s.baseFamily + s.extendedFamily;
    summary.extendedFamily = s.extendedFamily;
    summary.baseFamily = s.baseFamily;
    summary.model = s.baseModel + 16 * s.extendedModel;
    summary.extendedModel = s.extendedModel;
    summary.baseModel = s.baseModel;
    summary.stepping = s.stepping;

    const TesCpuLeaf& one = leaves.basic[1];
    const TesCpuLeaf& ext1 = extendedLeaf(leaves, 0x80000001u);
    if (vendorKey(leaves) == kAmdVendorKey)
        summary.cores =
            (one.edx >> 28 & 1) ? static_cast<int32_t>(extendedLeaf(leaves, 0x80000008u).ecx & 0xF) + 1 : 1;
    else
        summary.cores = static_cast<int32_t>(leaves.basic[4].eax >> 26 & 0x3F) + 1;
    summary.reserved[0] = summary.reserved[1] = 0;

    uint32_t f = 0;
    auto flag = [&f](uint32_t reg, int bit, uint32_t value) {
        if (reg >> bit & 1)
            f |= value;
    };
    flag(ext1.edx, 31, TES_CPU_3DNOW);
    flag(ext1.edx, 30, TES_CPU_3DNOW_EXTENDED);
    flag(ext1.ecx, 6, TES_CPU_EXT_ECX6);
    flag(one.edx, 23, TES_CPU_MMX);
    flag(ext1.edx, 22, TES_CPU_MMX_EXTENDED);
    flag(one.edx, 25, TES_CPU_SSE);
    flag(one.edx, 26, TES_CPU_SSE2);
    flag(one.ecx, 0, TES_CPU_SSE3);
    flag(one.ecx, 19, TES_CPU_SSE41);
    flag(one.ecx, 20, TES_CPU_SSE42);
    flag(ext1.ecx, 1, TES_CPU_EXT_ECX1);
    flag(one.ecx, 4, TES_CPU_ECX4);
    flag(ext1.edx, 29, TES_CPU_LONG_MODE);
    summary.features = f;

    const std::string vendor = vendorOf(leaves);
    std::memset(summary.vendor, 0, sizeof summary.vendor);
    vendor.copy(summary.vendor, sizeof summary.vendor - 1);
    std::string name = brandString(leaves);
    if (name.empty())
        name = nameFromTable(vendor, summary.family, summary.model);
    std::memset(summary.name, 0, sizeof summary.name);
    name.copy(summary.name, sizeof summary.name - 1);
}

std::string report(const LeafBlock& leaves)
{
    TesCpuSummary s{};
    summarize(leaves, s);
    std::string out;
    out += s.vendor;
    out += "\r\n";
    out += s.name;
    out += "\r\n";
    char line[256];
    std::snprintf(line, sizeof line,
                  "Family:%d Base family:%d Extended family:%d Model:%d Base family:%d Extended model:%d "
                  "Stepping:%d\r\n",
                  s.family, s.baseFamily, s.extendedFamily, s.model, s.baseModel, s.extendedModel,
                  s.stepping);
    out += line;
    out += "\r\n";
    auto table = [&](const TesCpuLeaf* rows, uint32_t first) {
        out += "Fn         EAX        EBX        ECX        EDX\r\n";
        for (uint32_t i = 0; i < 64; ++i) {
            std::snprintf(line, sizeof line, "0x%08x 0x%08x 0x%08x 0x%08x 0x%08x \r\n", first + i,
                          rows[i].eax, rows[i].ebx, rows[i].ecx, rows[i].edx);
            out += line;
        }
    };
    table(leaves.basic, 0);
    table(leaves.extended, 0x80000000u);
    return out;
}

} // namespace tessel::cpu
