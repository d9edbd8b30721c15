// Processor identification from the leaves of the cpuid instruction: the
// summary (vendor, name, family, model, stepping, cores, feature flags) and
// the text report. The logic works on a captured leaf block so it can be
// checked against any processor's leaves, not just the one running.
#ifndef TESSEL_SYSTEM_CPU_IDENTITY_H
#define TESSEL_SYSTEM_CPU_IDENTITY_H

#include "tessel.h"

#include <string>

namespace tessel::cpu {

// 64 basic leaves from leaf 0 and 64 extended leaves from 0x80000000, each
// (EAX, EBX, ECX, EDX); leaves beyond the processor's highest are zero.
struct LeafBlock {
    TesCpuLeaf basic[64]{};
    TesCpuLeaf extended[64]{};
};

// Runs the instruction (zero leaves and vendor "Unknown" off x86-64).
LeafBlock readLeaves();

constexpr uint32_t kAmdVendorKey = 0x454D5A47; // "Auth" ^ "enti" ^ "cAMD"

std::string vendorOf(const LeafBlock& leaves);
// Fills every field but size and clock.
void summarize(const LeafBlock& leaves, TesCpuSummary& summary);
// The name used when the processor has no brand string.
std::string nameFromTable(const std::string& vendor, int32_t family, int32_t model);
// The report file's bytes, lines ended by CR LF.
std::string report(const LeafBlock& leaves);

} // namespace tessel::cpu

#endif
