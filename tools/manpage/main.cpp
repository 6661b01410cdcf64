// Writes the manual page vexmar(1) from the command records that also print --help and from
// the configuration key table, so the page never drifts from the program.
//   vexmar_manpage OUTPUT PREFIX
#include <cstdio>
#include <string>
#include <string_view>

#include "build_settings.hpp"
#include "cli/root.hpp"
#include "commands.hpp"
#include "configuration.hpp"
#include "embeds/embeds.hpp"
#include "roff.hpp"
#include "sections.hpp"

namespace {

namespace manpage = vexmar::manpage;
using vexmar::command::Command;

// The fourth .TH field holds the name and the build version; the date field is left empty.
std::string headerSection(const Command& root) {
  std::string name(root.Name());
  std::string_view summary = root.short_desc;
  // "vexmar is a tool ..." reads as "vexmar - a tool ..." on the NAME line.
  if (std::string prefix = name + " is "; summary.starts_with(prefix)) {
    // With name "vexmar" and a summary starting "vexmar is a tool", the 10-character prefix
    // "vexmar is " is dropped, leaving "a tool".
    summary.remove_prefix(prefix.size());
  }
  return ".TH VEXMAR 1 \"\" \"" + name + " " + vexmar::build::kVersion + "\" \"User Commands\"\n" +
         ".SH NAME\n" + name + " \\- " + manpage::Escape(summary) + "\n";
}

std::string descriptionSection(const Command& root) {
  // A period is appended to the short description. Unlike the NAME line, its leading "name is " is
  // kept.
  return ".SH DESCRIPTION\n.PP\n" + manpage::Escape(root.short_desc) + ".\n" +
         ".PP\n"
         "On a host, \\fBvexmar generate_config\\fR writes a YAML configuration adapted to it:\n"
         "which of the two built-in image servers answers a ping, which base image the host was\n"
         "installed from, the AI endpoint and the report formats.\n"
         "\\fBvexmar lsimg\\fR mounts the NFS export of the image server named in such a file\n"
         "through \\fBsudo\\fR, lists the base images it offers, unmounts it and empties\n"
         "\\fBtmp_dir\\fR (see SAFETY).\n"
         "It runs as an ordinary user.\n"
         ".PP\n"
         "Command results, help texts and completion scripts go to standard output.\n"
         "Diagnostics go to standard error as a log of one JSON object per line;\n"
         "command errors follow there as \\(lqError:\\(rq and the text, "
         "with the usage of the command.\n";
}

// Prints the message with the tool's name to standard error and returns 1, the exit status of
// every failure in main.
int fail(const std::string& message) {
  std::fprintf(stderr, "vexmar_manpage: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // OUTPUT is the page file. PREFIX is the install prefix that every installed path shown on the
  // page starts from.
  if (argc != 3) return fail("usage: vexmar_manpage OUTPUT PREFIX");
  std::string prefix = argv[2];
  // For PREFIX /usr the example becomes /usr/share/doc/vexmar/vexmar.example.yaml, and these same
  // paths appear in the CONFIGURATION, COMMANDS and FILES sections.
  manpage::InstalledFiles files{.prefix = prefix,
                                .example = prefix + "/share/doc/vexmar/vexmar.example.yaml",
                                .schema = prefix + "/share/vexmar/vexmar.schema.json"};
  manpage::BuildFacts facts{.version = vexmar::build::kVersion,
                            .author = vexmar::build::kAuthor,
                            .primary_server = vexmar::build::kPrimaryServer};

  // The same tree a run executes, built by the same function.
  const Command& root = vexmar::cli::CommandTree().Root();

  // Only the configuration sections can fail, and they are built before the output file is opened,
  // so a failure leaves OUTPUT untouched.
  auto configuration = manpage::ConfigurationSections(vexmar::embeds::TemplateConf, files);
  if (!configuration) return fail(configuration.error().message());
  // The order of this concatenation is the section order of the page.
  std::string page = headerSection(root) + manpage::SynopsisSection(root) +
                     descriptionSection(root) + manpage::OptionsSection(root) +
                     manpage::CommandsSection(root, files) + manpage::OutputSection(facts) +
                     *configuration + manpage::HostSections(files) + manpage::SafetySection() +
                     manpage::DiagnosticsSections() + manpage::ClosingSections(facts, files);

  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) return fail(std::string("cannot write ") + argv[1]);
  // A short write and a failing fclose both count as failure; fclose must be checked because
  // buffered data may only be flushed there.
  bool written = std::fwrite(page.data(), 1, page.size(), out) == page.size();
  if (std::fclose(out) != 0 || !written) return fail(std::string("cannot write ") + argv[1]);
  return 0;
}
