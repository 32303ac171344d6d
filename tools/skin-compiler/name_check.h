#pragma once
// The check of a skin against the names the program looks up in it (`compile ... --require LIST`).
//
// The program ends with a fatal report at the first form, control or kind it cannot find, so the list of
// names it reads is kept in a file and every skin is checked against it at build time. List statements,
// one per line (words as in skin sources, "#" starts a comment):
//
//   workarea WIDTH HEIGHT [S]  a work area (scale-1 units) every form family must fit with one variant;
//                              with S, a Smartphone's (else a Pocket PC's)
//   members FAMILY NAME...     every variant of FAMILY has control entries NAME, none of them a template
//   templates FAMILY NAME...   every variant has template entries NAME and control entries NAME
//   closer FAMILY ACTION       every variant has a template whose control has "Action" ACTION
//   noclose FAMILY             no control of any variant has "Action" BUTTON_CLOSE
//   kinds NAME...              the kind tree holds NAME
//   dropdown FAMILY            every variant has no "Size" and "StartPosition" 6 (fits no work area)
//
// A family is every form whose name begins with FAMILY and whose "Devices" admits the platform, as the
// program's form lookup chooses; every statement holds for each platform the skin's "devices" admits
// (Pocket PC 'P', Smartphone 'S'), with that platform's work areas. Beyond the
// list, every kind property (KindScroll, ButtonKind, ...) must name a kind and every "FormTemplate" or
// "DropdownForm" a form family of this skin, and a form family of the list must be a real one.
#include <string>

#include "tools/skin-compiler/skin_source.h"

namespace skinc {

// Reads the list at `list_path` and adds an error per name the skin lacks.
void check_required_names(const SkinSource& source, const std::string& list_path, Diagnostics& diagnostics);

}  // namespace skinc
