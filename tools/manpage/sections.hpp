#pragma once

#include <string>
#include <string_view>

namespace vexmar::manpage {

// Where the installed package puts the files the page points to.
struct InstalledFiles {
  std::string prefix;   // the installation prefix, such as /usr
  std::string example;  // the example configuration
  std::string schema;   // the JSON Schema of the configuration file
};

// What the build fixed: version, maintainers' address and the primary image server.
struct BuildFacts {
  std::string version;
  std::string author;
  std::string primary_server;
};

// How a packaged install loads the completion of `shell`, as paragraphs for AppendParagraphs;
// empty for a shell the packages do not serve.
std::string CompletionSetUp(std::string_view shell, const InstalledFiles& files);

// The OUTPUT section: what each command writes to standard output.
std::string OutputSection(const BuildFacts& facts);

// FILES and HOST TOOLS: what the program reads and which tools it runs.
std::string HostSections(const InstalledFiles& files);

// SAFETY: what the program removes and unmounts, and what it never touches.
std::string SafetySection();

// DIAGNOSTICS and EXIT STATUS: the log's format and levels, each message with its meaning,
// the command errors and the exit statuses.
std::string DiagnosticsSections();

// EXAMPLES, BUGS, AUTHOR and SEE ALSO.
std::string ClosingSections(const BuildFacts& facts, const InstalledFiles& files);

}  // namespace vexmar::manpage
