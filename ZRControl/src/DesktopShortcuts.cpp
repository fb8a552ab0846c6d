/*
 * Gathers the key combinations the running desktop already binds to its own actions. ofThisSession
 * captures XDG_CURRENT_DESKTOP and the XDG config locations into DesktopShortcutSources.
 * readDesktopShortcuts splits the desktop list into names and, for each name, reads the GSettings
 * schemas for GNOME, Cinnamon and MATE, the xfconf keyboard-shortcuts XML for XFCE, or
 * kglobalshortcutsrc for KDE. The two file readers turn text into a ShortcutReading, which holds
 * the parsed combinations plus an optional refusal message. addFile logs that message but still
 * merges whatever was read. A desktop name with no known source adds nothing.
 */
#include "zoriva/control/DesktopShortcuts.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "zoriva/control/ShortcutText.hpp"
#include "zoriva/foundation/ZRLog.hpp"

namespace zoriva {

namespace {

// Where each GSettings desktop keeps its key bindings.
const std::map<std::string_view, std::vector<const char*>> gsettingsSchemas{
    {"GNOME",
     {"org.gnome.desktop.wm.keybindings", "org.gnome.settings-daemon.plugins.media-keys",
      "org.gnome.shell.keybindings", "org.gnome.mutter.keybindings", "org.gnome.mutter.wayland.keybindings"}},
    {"X-CINNAMON",
     {"org.cinnamon.desktop.keybindings.wm", "org.cinnamon.desktop.keybindings.media-keys",
      "org.cinnamon.desktop.keybindings"}},
    {"MATE",
     {"org.mate.Marco.global-keybindings", "org.mate.Marco.window-keybindings",
      "org.mate.SettingsDaemon.plugins.media-keys"}},
};

// Resolved against the config home and against each config dir; readDesktopShortcuts reads only
// the first of those paths that exists.
constexpr std::string_view xfceFile = "xfce4/xfconf/xfce-perchannel-xml/xfce4-keyboard-shortcuts.xml";
// Looked up only under the config home, never under the config dirs.
constexpr std::string_view kdeFile = "kglobalshortcutsrc";

// The cast to unsigned char keeps std::toupper defined for bytes above 127, which are negative as
// plain char on many platforms.
std::string upper(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return result;
}

// The desktop names of XDG_CURRENT_DESKTOP, upper-cased; Cinnamon also as X-CINNAMON.
std::set<std::string> desktopNames(std::string_view list) {
    std::set<std::string> names;
    // Each colon-separated entry is one name, so "ubuntu:GNOME" gives {"GNOME", "UBUNTU"}. An
    // empty entry, as in "a::b", inserts an empty name that matches no source, and the set drops
    // repeats.
    while (!list.empty()) {
        const auto colon = list.find(':');
        std::string name = upper(list.substr(0, colon));
        if (name == "CINNAMON") name = "X-CINNAMON";
        names.insert(std::move(name));
        // When there is no further colon, the whole rest is consumed, which ends the loop.
        list.remove_prefix(colon == std::string_view::npos ? list.size() : colon + 1);
    }
    return names;
}

// Texts that gtkAccelerator cannot turn into a combination are skipped without a message.
void addAccelerator(std::unordered_set<KeyCombination>& into, const char* text) {
    if (const auto combination = gtkAccelerator(text)) into.insert(*combination);
}

// Every binding of every key of the schemas that are installed.
std::unordered_set<KeyCombination> gsettingsShortcuts(const std::vector<const char*>& schemaIDs) {
    std::unordered_set<KeyCombination> combinations;
    // The default source can be null when no schemas are installed at all; then nothing is
    // reported.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return combinations;
    for (const char* id : schemaIDs) {
        // The recursive lookup also searches parent sources. A schema that is not installed is
        // skipped, so listing IDs the system lacks is harmless.
        GSettingsSchema* schema = g_settings_schema_source_lookup(source, id, TRUE);
        if (!schema) continue;
        GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
        gchar** keys = g_settings_schema_list_keys(schema);
        // Every key of the schema is read, not only shortcut keys. Values that are not strings
        // contribute nothing, and strings that are not accelerators are dropped by addAccelerator.
        for (gchar** key = keys; *key; ++key) {
            GVariant* value = g_settings_get_value(settings, *key);
            if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING_ARRAY)) {
                // g_variant_get_strv returns only the pointer array, and its strings still belong
                // to the variant. So the array is released with g_free, not g_strfreev, and before
                // the variant is unreffed.
                const gchar** texts = g_variant_get_strv(value, nullptr);
                for (const gchar** text = texts; *text; ++text) addAccelerator(combinations, *text);
                g_free(texts);
            } else if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
                addAccelerator(combinations, g_variant_get_string(value, nullptr));
            }
            g_variant_unref(value);
        }
        g_strfreev(keys);
        // The settings object, the key list and the schema reference are all released before the
        // next ID is looked up.
        g_object_unref(settings);
        g_settings_schema_unref(schema);
    }
    return combinations;
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
    // Binary mode hands the bytes to the parsers unchanged.
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened, including one that does not exist, yields nullopt rather than
    // an error.
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void addFile(std::unordered_set<KeyCombination>& into, const std::filesystem::path& path,
             ShortcutReading (*read)(std::string_view)) {
    // A missing or unreadable file adds nothing and logs nothing.
    const auto text = readFile(path);
    if (!text) return;
    ShortcutReading reading = read(*text);
    // The refusal is logged, yet any combinations the reader collected are still merged. The KDE
    // reader keeps its results alongside a refusal, while the XFCE reader returns none when it
    // refuses.
    if (!reading.refusal.empty()) {
        ZRLog::logger("hotkeys")->error("Desktop shortcuts in {} refused: {}", path.string(), reading.refusal);
    }
    // merge moves the nodes out of reading.combinations. Combinations already present in into stay
    // behind in reading and are discarded with it.
    into.merge(reading.combinations);
}

// The xfconf channel as GMarkup walks it: the property names from the
// channel down, and the shortcuts of each provider's sets.
struct XfceWalk {
    // Holds one entry per open element below <channel>: the property's name, or an empty string
    // for any other element. This keeps every end popping exactly what its start pushed.
    std::vector<std::string> path;
    // Keyed by provider name, then by set name, with each set's combinations as the value.
    std::map<std::string, std::map<std::string, std::unordered_set<KeyCombination>>> sets;  // provider, set

    static void start(GMarkupParseContext*, const gchar* element, const gchar** names, const gchar** values,
                      gpointer data, GError**) {
        auto& walk = *static_cast<XfceWalk*>(data);
        // <channel> is neither pushed nor popped, so the outermost property sits at depth 1.
        if (std::string_view(element) == "channel") return;
        std::string_view name, type, value;
        for (; *names; ++names, ++values) {
            const std::string_view attribute(*names);
            if (attribute == "name") name = *values;
            if (attribute == "type") type = *values;
            if (attribute == "value") value = *values;
        }
        walk.path.emplace_back(std::string_view(element) == "property" ? name : std::string_view());
        // The set's entry is created at depth 2 even when it holds no shortcuts. This lets an
        // empty "custom" set count as present and shadow "default" in readXfceShortcuts.
        if (walk.path.size() == 2) walk.sets[walk.path[0]][walk.path[1]];
        // At depth 3 the property's name is the accelerator itself. For the path ["p", "custom",
        // "<Primary>q"] with type="string" and a non-empty value, "<Primary>q" is parsed and added
        // to sets["p"]["custom"]. Entries with an empty value or another type are left out, and
        // deeper levels are ignored.
        if (walk.path.size() == 3 && type == "string" && !value.empty()) {
            if (const auto combination = gtkAccelerator(name)) {
                walk.sets[walk.path[0]][walk.path[1]].insert(*combination);
            }
        }
    }

    static void end(GMarkupParseContext*, const gchar* element, gpointer data, GError**) {
        auto& walk = *static_cast<XfceWalk*>(data);
        // Mirrors start: <channel> was never pushed. The emptiness check keeps an unmatched end
        // from popping an empty stack.
        if (std::string_view(element) != "channel" && !walk.path.empty()) walk.path.pop_back();
    }
};

// "a,b,c" up to the first comma that is not itself the key of "Ctrl+,".
std::string_view firstField(std::string_view value) {
    // Only a comma right after '+' is treated as a key. So "Ctrl+,,Alt+X,Zoom" gives "Ctrl+,", and
    // a leading comma gives an empty field.
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == ',' && (i == 0 || value[i - 1] != '+')) return value.substr(0, i);
    }
    return value;
}

void addKdeShortcuts(std::unordered_set<KeyCombination>& into, std::string_view shortcuts) {
    // Shortcuts are separated either by the two characters backslash and t, as escaped in the
    // file, or by a real tab. Whichever comes first ends the current shortcut, and skip is that
    // separator's length. The text Meta+E\tCtrl+E gives Meta+E and Ctrl+E, and an entry "none" is
    // skipped.
    while (!shortcuts.empty()) {
        auto tab = shortcuts.find("\\t");
        std::size_t skip = 2;
        // When the escaped form is absent, tab is npos, so any real tab is smaller and wins.
        if (const auto real = shortcuts.find('\t'); real < tab) tab = real, skip = 1;
        const std::string_view one = shortcuts.substr(0, tab);
        if (one != "none") {
            if (const auto combination = qtKeySequence(one)) into.insert(*combination);
        }
        shortcuts.remove_prefix(tab == std::string_view::npos ? shortcuts.size() : tab + skip);
    }
}

// Trims with std::isspace, so the carriage return of a CRLF line is removed as well.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

}  // namespace

DesktopShortcutSources DesktopShortcutSources::ofThisSession() {
    // Unset variables read as empty strings.
    const auto variable = [](const char* name) -> std::string {
        const char* value = std::getenv(name);
        return value ? value : "";
    };
    DesktopShortcutSources sources{.currentDesktop = variable("XDG_CURRENT_DESKTOP")};
    const std::string configHome = variable("XDG_CONFIG_HOME");
    const std::string home = variable("HOME");
    // Falls back to $HOME/.config when XDG_CONFIG_HOME is empty. If HOME is also empty, this
    // becomes the relative path .config.
    sources.configHome = !configHome.empty() ? std::filesystem::path(configHome)
                                             : std::filesystem::path(home) / ".config";
    std::string dirs = variable("XDG_CONFIG_DIRS");
    // The XDG default, used when the variable is unset or empty.
    if (dirs.empty()) dirs = "/etc/xdg";
    for (std::string_view rest = dirs; !rest.empty();) {
        const auto colon = rest.find(':');
        // Empty entries are skipped, so "/a::/b" gives /a and /b, and a leading or trailing colon
        // adds nothing.
        if (colon != 0) sources.configDirs.emplace_back(rest.substr(0, colon));
        rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
    }
    return sources;
}

ShortcutReading readXfceShortcuts(std::string_view xml) {
    XfceWalk walk;
    // Only element starts and ends matter; the text, passthrough and error callbacks are left
    // null.
    const GMarkupParser parser{&XfceWalk::start, &XfceWalk::end, nullptr, nullptr, nullptr};
    GMarkupParseContext* context = g_markup_parse_context_new(&parser, GMarkupParseFlags(0), &walk, nullptr);
    GError* error = nullptr;
    // end_parse is needed as well: it reports a document that stops inside an open element, which
    // parse alone accepts as incomplete input.
    const bool parsed = g_markup_parse_context_parse(context, xml.data(), gssize(xml.size()), &error) &&
                        g_markup_parse_context_end_parse(context, &error);
    g_markup_parse_context_free(context);
    ShortcutReading reading;
    if (!parsed) {
        // Uses a fixed message in case the parser failed without setting an error.
        reading.refusal = error ? error->message : "not XML";
        g_clear_error(&error);
        return reading;
    }
    // For each provider, a "custom" set, even an empty one, replaces "default". If there is
    // neither, operator[] inserts an empty default and the provider adds nothing. For example,
    // custom {Ctrl+A} and default {Ctrl+B} give only Ctrl+A.
    for (auto& [provider, sets] : walk.sets) {
        const auto custom = sets.find("custom");
        auto& chosen = custom != sets.end() ? custom->second : sets["default"];
        reading.combinations.merge(chosen);
    }
    return reading;
}

ShortcutReading readKdeShortcuts(std::string_view ini) {
    ShortcutReading reading;
    std::size_t refused = 0;
    // Blank lines, # comments and [group] headers are skipped. Every other line must read
    // action=value, and only the first field of the value is read as shortcuts.
    while (!ini.empty()) {
        const auto newline = ini.find('\n');
        const std::string_view line = trimmed(ini.substr(0, newline));
        ini.remove_prefix(newline == std::string_view::npos ? ini.size() : newline + 1);
        if (line.empty() || line.front() == '#' || line.front() == '[') continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0) {
            // Only the first bad line is quoted; the others are counted, so three bad lines give
            // "a line without an action: "x" and 2 more". Good lines are still read.
            if (refused++ == 0) reading.refusal = "a line without an action: \"" + std::string(line) + "\"";
            continue;
        }
        addKdeShortcuts(reading.combinations, firstField(line.substr(equals + 1)));
    }
    if (refused > 1) reading.refusal += " and " + std::to_string(refused - 1) + " more";
    return reading;
}

std::unordered_set<KeyCombination> readDesktopShortcuts(const DesktopShortcutSources& sources) {
    std::unordered_set<KeyCombination> combinations;
    // desktopNames yields each name once, in sorted order, so a desktop listed twice is read only
    // once.
    for (const std::string& desktop : desktopNames(sources.currentDesktop)) {
        if (const auto schemas = gsettingsSchemas.find(desktop); schemas != gsettingsSchemas.end()) {
            combinations.merge(gsettingsShortcuts(schemas->second));
        } else if (desktop == "XFCE") {
            // The user's file comes first, then one candidate per config dir in order. Only the
            // first file that exists is read, so a user file shadows the system ones.
            std::vector<std::filesystem::path> candidates{sources.configHome / xfceFile};
            for (const auto& dir : sources.configDirs) candidates.push_back(dir / xfceFile);
            const auto present = std::find_if(candidates.begin(), candidates.end(), [](const auto& path) {
                std::error_code error;
                // The error_code overload makes a path that cannot be checked count as absent
                // instead of throwing.
                return std::filesystem::exists(path, error);
            });
            if (present != candidates.end()) addFile(combinations, *present, &readXfceShortcuts);
        } else if (desktop == "KDE") {
            addFile(combinations, sources.configHome / kdeFile, &readKdeShortcuts);
        }
    }
    return combinations;
}

}  // namespace zoriva
