#include "tools/image_report.h"

#include <cstdio>

#include "tools/share_map.h"
#include "tools/tool_failure.h"

void ReportImage(const ImageFigures& f, const std::string& mapText, const std::vector<std::string>& arguments) {
    std::vector<Group> groups;
    for (const std::string& a : arguments) groups.push_back(ParseGroup(a));
    unsigned long fill = ShareOut(mapText, groups);
    // The map is of a link without link-time optimisation: its shares, in
    // proportion, make up the packed program.
    unsigned long mapped = fill;
    for (const Group& g : groups) mapped += g.bytes;
    double ratio = (double)f.packed / (double)(mapped ? mapped : 1);
    std::printf("Viewer image (%s): %lu bytes of %lu (%ld to spare); program %lu bytes, packed %lu (%.1f %%)\n",
                f.machine.c_str(), f.image, f.limit, (long)f.limit - (long)f.image, f.program, f.packed,
                100.0 * (double)f.packed / (double)f.program);
    if (!f.note.empty()) std::printf("  %s\n", f.note.c_str());
    std::printf("  %-18s %6s %7s\n", "share", "plain", "packed");
    for (const Group& g : groups) std::printf("  %-18s %6lu %7.0f\n", g.name.c_str(), g.bytes, (double)g.bytes * ratio);
    std::printf("  %-18s %6lu %7.0f\n", "alignment fill", fill, (double)fill * ratio);
    std::printf("  %-18s %6s %7lu\n", f.rest.c_str(), "", f.image - f.packed);
    std::fflush(stdout);
    if (f.image > f.limit)
        Fail("the image has " + std::to_string(f.image) + " bytes, more than the " + std::to_string(f.limit) +
             " that fit before the colour bytes");
}
