#include <algorithm>
#include <cstdio>

#include "device/attached.h"
#include "vorlanex/operations.h"

namespace vorlanex {

namespace {

// What keeps a controller off the bus most often, before any software.
constexpr const char* kNothingAttachedChecklist =
    "hint: check the cable: it must carry data, not only charge\n"
    "hint: check the port: it must power the controller (try another one, or a powered hub)\n"
    "hint: when the computer powers the controller, it must be fitted and the computer switched "
    "on\n";

void report_nothing_attached() {
    const auto ids = controller_ids();
    std::printf("no controller is attached: looked for the %s %04x:%04x and the %s %04x:%04x\n",
                face_name(Face::Configurator), ids[0].vendor_id, ids[0].product_id,
                face_name(Face::Bootloader), ids[1].vendor_id, ids[1].product_id);
    // The advice follows the listing also where both streams go to one pipe.
    std::fflush(stdout);
    std::fputs(kNothingAttachedChecklist, stderr);
}

// One fix for each kind of failed open that the user can mend, however many
// faces it kept out; the lines have said why the others failed.
void report_open_fixes(const Attached& attached) {
    std::vector<std::string> fixes;
    for (const AttachedFace& face : attached) {
        if (face.open_result == 0) continue;
        const auto hint = usb_open_hint(face.open_result, controller_ids());
        if (hint && std::find(fixes.begin(), fixes.end(), *hint) == fixes.end())
            fixes.push_back(*hint);
    }
    std::fflush(stdout);
    for (const std::string& fix : fixes) std::fprintf(stderr, "%s\n", fix.c_str());
}

}  // namespace

int list(Session&) {
    Messages said;
    const Attached attached = attached_controllers(true, said);
    print(said);
    if (attached.empty()) {
        report_nothing_attached();
        return 1;
    }
    for (const AttachedFace& face : attached) std::printf("%s\n", listing_line(face).c_str());
    report_open_fixes(attached);
    const bool one_opens =
        std::any_of(attached.begin(), attached.end(),
                    [](const AttachedFace& face) { return face.open_result == 0; });
    return one_opens ? 0 : 1;
}

}  // namespace vorlanex
