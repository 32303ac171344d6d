/*
 * Checks a parsed skin against a text list of names and records what is missing as errors in the
 * shared Diagnostics. Work areas are stored while the list is read; the other statements are kept
 * with their line numbers and then replayed once for each platform the skin admits. A statement
 * usually resolves its second word to a family of forms, checks that the family fits the work
 * areas, and then tests controls, templates or actions in each of those forms. The current
 * platform and line are kept in the checker, where the family lookup and the error text read them,
 * so they must be set before a statement runs. A last pass, outside the platform loop, follows
 * references between the skin's own entries. An error does not stop the run, so one build reports
 * as many problems as it can.
 */
#include "tools/skin-compiler/name_check.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace skinc {
namespace {

using Words = std::vector<std::string>;

// String properties whose value is the name of a kind. check_references compares property names
// with these after conversion to UTF-8, so a new property of this sort has to be added here to be
// checked.
const char* const kKindProperties[] = {"KindScroll", "KindHScroll", "KindMin",  "KindMax",
                                       "KindSpace",  "KindTrack",   "KindGrid", "ButtonKind",
                                       "EditKind",   "ListKind",    "TreeKind", "EditInListKind"};

bool begins_with(const std::u16string& text, const std::u16string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Type and name must both match: a "Size" stored as a String is not found when a Point is asked
// for. The first match wins, and the pointer refers into the entry, so it lasts only as long as
// the source is left unchanged.
const Property* find_property(const Entry& entry, PropertyType type, const std::u16string& name) {
    for (const Property& p : entry.properties) {
        if (p.type == type && p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

const Entry* find_control(const Entry& form, const std::u16string& name) {
    for (const Entry& control : form.controls) {
        if (control.name == name) {
            return &control;
        }
    }
    return nullptr;
}

// Templates are pairs with the control's id first. The id is compared exactly, without the prefix
// rule used for form names.
bool has_template(const Entry& form, const std::u16string& id) {
    return std::any_of(form.templates.begin(), form.templates.end(),
                       [&](const auto& t) { return t.first == id; });
}

// A Devices text admits the platform ('P' Pocket PC, 'S' Smartphone) when it is empty or names it.
bool admits(const std::u16string& devices, char16_t platform) {
    return devices.empty() || devices.find(platform) != std::u16string::npos;
}

// A form without a "Devices" string belongs to both platforms, just like one whose text is empty.
bool admits_platform(const Entry& form, char16_t platform) {
    const Property* devices = find_property(form, PropertyType::String, u"Devices");
    return devices == nullptr || admits(devices->text, platform);
}

// Keeps references to the source and the diagnostics, so both must outlive it. One object serves
// one list, since the line count and the work areas carry on from earlier input.
class Checker {
  public:
    Checker(const SkinSource& source, const std::string& list, Diagnostics& diagnostics)
        : m_source(source), m_list(list), m_diagnostics(diagnostics) {}

    void run(std::istream& in) {
        std::string line;
        std::vector<std::pair<int, Words>> statements;
        while (std::getline(in, line)) {
            ++m_line;
            std::istringstream words_in(line);
            Words words;
            for (std::string w; words_in >> w;) {
                // A '#' starts a comment only at the beginning of a word: "Main #old" gives one
                // word, "Main#old" stays whole. Extraction never yields an empty word, so w[0]
                // exists.
                if (w[0] == '#') {
                    break;
                }
                words.push_back(w);
            }
            if (words.empty()) {
                continue;
            }
            // Work areas are taken at once and the rest is put off, so a workarea line counts for
            // families named above it as well.
            if (words[0] == "workarea") {
                workarea(words);
            } else {
                statements.emplace_back(m_line, std::move(words));
            }
        }
        // Each platform the skin is for gets every statement, with its own work areas.
        for (const char16_t platform : {u'P', u'S'}) {
            if (!admits(m_source.devices, platform)) {
                continue;
            }
            m_platform = platform;
            // The families and work areas differ by platform, so a family checked for Pocket PC
            // must be checked again for Smartphone.
            m_fit_checked.clear();
            for (const auto& [number, words] : statements) {
                // Puts back the line the statement was read from, so that errors point into the
                // list and not at its end.
                m_line = number;
                statement(words);
            }
        }
        check_references();
    }

  private:
    void error(const std::string& message) {
        const std::string platform = m_platform == u'S' && m_line != 0 ? " (Smartphone)" : "";
        m_diagnostics.errors.push_back(m_list + ":" + std::to_string(m_line) + ": error: " + m_source.file +
                                       platform + ": " + message);
    }

    // Finds forms by prefix: "Main" takes in "Main" and "MainWide", but not "OldMain". An empty
    // result is reported here, once, and the callers' loops over it then do nothing.
    std::vector<const Entry*> family(const std::string& name) {
        std::vector<const Entry*> members;
        const std::u16string prefix = utf8_to_utf16(name);
        for (const Entry& form : m_source.forms) {
            if (begins_with(form.name, prefix) && admits_platform(form, m_platform)) {
                members.push_back(&form);
            }
        }
        if (members.empty()) {
            error("no form \"" + name + "\" (nor a variant of it) for this platform");
        }
        return members;
    }

    void workarea(const Words& w) {
        if ((w.size() != 3 && w.size() != 4) || (w.size() == 4 && w[3] != "P" && w[3] != "S")) {
            error("\"workarea WIDTH HEIGHT [P|S]\"");
            return;
        }
        // Without a fourth word the area counts as Pocket PC, as it does with "P".
        const char16_t platform = w.size() == 4 && w[3] == "S" ? u'S' : u'P';
        m_areas.push_back({platform, std::atoi(w[1].c_str()), std::atoi(w[2].c_str())});
    }

    void statement(const Words& w) {
        const std::string& key = w[0];
        // Handled before the family lookup because its words are kinds, not a form name. Kinds are
        // not filtered by platform, so a missing one is reported for each platform the skin
        // admits.
        if (key == "kinds") {
            for (size_t i = 1; i < w.size(); ++i) {
                if (!has_kind(utf8_to_utf16(w[i]))) {
                    error("no kind \"" + w[i] + "\"");
                }
            }
            return;
        }
        if (w.size() < 2) {
            error("\"" + key + "\" needs a form family");
            return;
        }
        const std::vector<const Entry*> forms = family(w[1]);
        // Leaves before check_fit, so a family named only in dropdown statements is not measured
        // against the work areas.
        if (key == "dropdown") {
            dropdown(forms);
            return;
        }
        // Runs for whatever statement names the family, so "members Main" with no control names
        // still checks that the family exists and fits.
        check_fit(w[1], forms);
        if (key == "members" || key == "templates") {
            for (const Entry* form : forms) {
                for (size_t i = 2; i < w.size(); ++i) {
                    named_control(*form, w[i], key == "templates");
                }
            }
        } else if (key == "closer" && w.size() == 3) {
            // The word count is part of the condition: a closer line with more or fewer than three
            // words falls through to the "unknown statement" error.
            for (const Entry* form : forms) {
                if (!has_closer(*form, utf8_to_utf16(w[2]))) {
                    error("form \"" + utf16_to_utf8(form->name) + "\" has no template with Action " + w[2]);
                }
            }
        } else if (key == "noclose") {
            // Looks at all controls of the form, whether or not they are also listed as templates.
            for (const Entry* form : forms) {
                for (const Entry& control : form->controls) {
                    const Property* action = find_property(control, PropertyType::String, u"Action");
                    if (action != nullptr && action->text == u"BUTTON_CLOSE") {
                        error("form \"" + utf16_to_utf8(form->name) + "\" must not close: \"" +
                              utf16_to_utf8(control.name) + "\" has Action BUTTON_CLOSE");
                    }
                }
            }
        } else if (key != "members" && key != "templates") {
            error("unknown statement \"" + key + "\"");
        }
    }

    void named_control(const Entry& form, const std::string& name, bool as_template) {
        const std::u16string id = utf8_to_utf16(name);
        const std::string where = "form \"" + utf16_to_utf8(form.name) + "\"";
        // This test applies to members and templates alike, and the ones below are independent of
        // it. A template name missing from both lists of the form gives two errors.
        if (find_control(form, id) == nullptr) {
            error(where + " has no control \"" + name + "\"");
        }
        if (as_template && !has_template(form, id)) {
            error(where + " lacks the template \"" + name + "\" (the program only recognises it)");
        }
        if (!as_template && has_template(form, id)) {
            error(where + " lists \"" + name + "\" as a template: the program creates it itself");
        }
    }

    // Goes from each template id to the control of the same name and reads its Action. A template
    // without such a control is passed over, and a control that has the action but is no template
    // does not count.
    bool has_closer(const Entry& form, const std::u16string& action) {
        for (const auto& [id, kind] : form.templates) {
            const Entry* control = find_control(form, id);
            const Property* a =
                control == nullptr ? nullptr : find_property(*control, PropertyType::String, u"Action");
            if (a != nullptr && a->text == action) {
                return true;
            }
        }
        return false;
    }

    void dropdown(const std::vector<const Entry*>& forms) {
        for (const Entry* form : forms) {
            const Property* size = find_property(*form, PropertyType::Point, u"Size");
            const Property* start = find_property(*form, PropertyType::Integer, u"StartPosition");
            // A Size of 0 x 0 is treated like none. StartPosition has no such leniency: when it is
            // absent the form fails.
            if ((size != nullptr && (size->x != 0 || size->y != 0)) || start == nullptr ||
                start->integer != 6) {
                error("drop-down form \"" + utf16_to_utf8(form->name) +
                      "\" needs no Size and StartPosition 6");
            }
        }
    }

    // Each area needs one variant that fits, and different areas may be met by different variants.
    // For 240 x 320, a form of 240 x 268 fits and one of 320 x 240 does not, since 320 > 240.
    // Equal sizes fit, and a form without Size fits any area.
    void check_fit(const std::string& name, const std::vector<const Entry*>& forms) {
        // insert() reports false for a name already seen, which keeps several statements about one
        // family from repeating the same error. Names count as spelled, so "Main" and "MainWide"
        // are checked separately.
        if (!m_fit_checked.insert(name).second) {
            return;
        }
        for (const Area& area : m_areas) {
            if (area.platform != m_platform) {
                continue;
            }
            const int width = area.width;
            const int height = area.height;
            const bool fits = std::any_of(forms.begin(), forms.end(), [&](const Entry* form) {
                const Property* size = find_property(*form, PropertyType::Point, u"Size");
                return size == nullptr || (size->x <= width && size->y <= height);
            });
            // An empty family fits nothing, but family() has already reported it.
            if (!fits && !forms.empty()) {
                error("no variant of \"" + name + "\" fits the work area " + std::to_string(width) + "x" +
                      std::to_string(height));
            }
        }
    }

    bool has_kind(const std::u16string& name) const {
        return std::any_of(m_source.kinds.begin(), m_source.kinds.end(),
                           [&](const Entry& kind) { return kind.name == name; });
    }

    // Uses the same prefix rule as family() but ignores "Devices", so a reference is satisfied by
    // a form of either platform.
    bool has_family(const std::u16string& name) const {
        return std::any_of(m_source.forms.begin(), m_source.forms.end(),
                           [&](const Entry& form) { return begins_with(form.name, name); });
    }

    // Every kind or form a property names, in forms, their controls and kinds.
    void check_references() {
        m_line = 0;
        auto check_entry = [&](const Entry& entry, const std::string& where) {
            for (const Property& p : entry.properties) {
                // An empty text names nothing, so it is no missing reference. It has to be skipped
                // because no kind need have an empty name, while as a prefix it would match any
                // form.
                if (p.type != PropertyType::String || p.text.empty()) {
                    continue;
                }
                const std::string name = utf16_to_utf8(p.name);
                const bool kind_property = std::find(std::begin(kKindProperties), std::end(kKindProperties),
                                                     name) != std::end(kKindProperties);
                if (kind_property && !has_kind(p.text)) {
                    error(where + ": " + name + " names the missing kind \"" + utf16_to_utf8(p.text) + "\"");
                }
                if ((name == "FormTemplate" || name == "DropdownForm") && !has_family(p.text)) {
                    error(where + ": " + name + " names the missing form \"" + utf16_to_utf8(p.text) + "\"");
                }
            }
        };
        for (const Entry& form : m_source.forms) {
            for (const Entry& control : form.controls) {
                check_entry(control,
                            "\"" + utf16_to_utf8(form.name) + "\" \"" + utf16_to_utf8(control.name) + "\"");
            }
        }
        for (const Entry& kind : m_source.kinds) {
            check_entry(kind, "kind \"" + utf16_to_utf8(kind.name) + "\"");
        }
    }

    const SkinSource& m_source;
    std::string m_list;
    Diagnostics& m_diagnostics;
    struct Area {
        char16_t platform;
        int width;
        int height;
    };
    // Areas of both platforms together; check_fit picks those of the current one.
    std::vector<Area> m_areas;
    char16_t m_platform = u'P';
    std::set<std::string> m_fit_checked;
    int m_line = 0;
};

}  // namespace

void check_required_names(const SkinSource& source, const std::string& list_path, Diagnostics& diagnostics) {
    std::ifstream in(list_path);
    // An unreadable list is an error and not an empty list, which would let any skin pass its name
    // checks.
    if (!in) {
        diagnostics.errors.push_back(list_path + ": error: cannot read the list of required names");
        return;
    }
    Checker(source, list_path, diagnostics).run(in);
}

}  // namespace skinc
