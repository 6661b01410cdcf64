// Writes the manual page vexmar(1) from the command records that also print --help and from
// the configuration file's JSON Schema, so the page never drifts from the program.
//   vexmar_manpage SCHEMA OUTPUT PREFIX
#include <cstdio>
#include <string>
#include <string_view>

#include "build_settings.hpp"
#include "cli/root.hpp"
#include "commands.hpp"
#include "configuration.hpp"
#include "roff.hpp"
#include "utils/fs.hpp"

namespace {

namespace manpage = vexmar::manpage;
using vexmar::command::Command;

std::string headerSection(const Command& root) {
  std::string name(root.Name());
  std::string_view summary = root.short_desc;
  // "vexmar is a tool ..." reads as "vexmar - a tool ..." on the NAME line.
  if (std::string prefix = name + " is "; summary.starts_with(prefix)) {
    summary.remove_prefix(prefix.size());
  }
  return ".TH VEXMAR 1 \"\" \"" + name + " " + vexmar::build::kVersion + "\" \"User Commands\"\n" +
         ".SH NAME\n" + name + " \\- " + manpage::Escape(summary) + "\n";
}

std::string descriptionSection(const Command& root) {
  return ".SH DESCRIPTION\n.PP\n" + manpage::Escape(root.short_desc) + ".\n" +
         ".PP\n"
         "Command results, help texts and completion scripts go to standard output.\n"
         "Diagnostics go to standard error as a log of one JSON object per line;\n"
         "command errors follow there as \\(lqError:\\(rq and the text, with the usage of the command.\n";
}

std::string hostSections(const manpage::InstalledFiles& files) {
  return ".SH FILES\n"
         ".TP\n/etc/imgversion\n"
         "First source of the base image name that \\fBgenerate_config\\fR writes.\n"
         ".TP\n/etc/motd\n"
         "Second source of the base image name, read when /etc/imgversion yields none.\n"
         ".TP\n/etc/os\\-release\n"
         "Its quoted VERSION_ID is checked against the image name and picks the default image.\n"
         ".TP\n" + manpage::EscapeLiteral(files.example) + "\n"
         "An example configuration: the built-in defaults.\n"
         ".TP\n" + manpage::EscapeLiteral(files.schema) + "\n"
         "The JSON Schema of the configuration file.\n"
         ".SH HOST TOOLS\n"
         ".PP\n"
         "\\fBgenerate_config\\fR runs \\fBping\\fR to find the image server that answers.\n"
         "\\fBgenerate_config\\fR and \\fBlsimg\\fR mount the server's NFS export with\n"
         "\\fBsudo mount \\-t nfs\\fR, check mounts with \\fBfindmnt\\fR and release them with\n"
         "\\fBsudo umount\\fR; the invoking user needs sudo rights for both.\n"
         "Tools are found on the search path and run without a shell.\n"
         ".SH EXIT STATUS\n"
         ".TP\n0\nSuccess, including every display of help.\n"
         ".TP\n1\nThe command failed: an unknown command or flag, a missing required flag,\n"
         "or an error of the command itself.\n"
         ".SH SEE ALSO\n"
         ".BR ping (8),\n.BR findmnt (8),\n.BR mount (8),\n.BR umount (8),\n.BR sudo (8)\n";
}

int fail(const std::string& message) {
  std::fprintf(stderr, "vexmar_manpage: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return fail("usage: vexmar_manpage SCHEMA OUTPUT PREFIX");
  std::string prefix = argv[3];
  manpage::InstalledFiles files{.example = prefix + "/share/doc/vexmar/vexmar.example.yaml",
                                .schema = prefix + "/share/vexmar/vexmar.schema.json"};
  auto schema = vexmar::utils::ReadFile(argv[1]);
  if (!schema) return fail(schema.error().message());

  // The same tree a run executes, built by the same function.
  const Command& root = vexmar::cli::CommandTree().Root();

  auto configuration = manpage::ConfigurationSections(*schema, files);
  if (!configuration) return fail(configuration.error().message());
  std::string page = headerSection(root) + manpage::SynopsisSection(root) +
                     descriptionSection(root) + manpage::OptionsSection(root) +
                     manpage::CommandsSection(root) + *configuration + hostSections(files);

  std::FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr) return fail(std::string("cannot write ") + argv[2]);
  bool written = std::fwrite(page.data(), 1, page.size(), out) == page.size();
  if (std::fclose(out) != 0 || !written) return fail(std::string("cannot write ") + argv[2]);
  return 0;
}
