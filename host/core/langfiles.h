// The module's language (.lng) and help (.hlf) files, found and read the way
// the host does: only the module's own folder is scanned, the file whose
// ".Language" name matches the interface language wins, else English, else
// the last file listed.
#ifndef JX_HOST_CORE_LANGFILES_H
#define JX_HOST_CORE_LANGFILES_H

#include <string>
#include <vector>

namespace host {

// The language name of a .lng/.hlf text: Name of its ".Language=Name,..."
// control line (searched up to an "@Contents" line); empty when none.
std::string LanguageOf(const std::string& text);

// The help's name in the file manager's lists: Name of a .hlf text's
// ".PluginContents=Name" control line (searched up to an "@Contents" line);
// empty when none.
std::string PluginContentsOf(const std::string& text);

// The file of the folder with this extension (".lng" or ".hlf") chosen for
// the language; empty when the folder has none.
std::string ChooseLangFile(const std::string& dir, const std::string& ext, const std::string& language);

// The messages of a .lng text: every line whose first non-blank character is
// a double quote, in file order, unescaped. Lines over 1023 bytes are cut
// there (the host reads no more); longLines counts them.
std::vector<std::string> ParseLng(const std::string& text, int* longLines = nullptr);

// The lines of help topic `topic` (names compared ignoring case), without the
// "@Topic" line; false when the text has no such topic.
bool HelpTopic(const std::string& text, const std::string& topic, std::vector<std::string>& lines);

}  // namespace host

#endif  // JX_HOST_CORE_LANGFILES_H
