/*
 * Holds the fixed sections of the page as roff text, with only the install prefix and build facts
 * spliced in. CompletionSetUp returns plain text that AppendParagraphs later turns into roff, so
 * its commands start with a tab and blank lines separate its paragraphs. Every other function
 * returns finished roff and escapes its spliced values with EscapeLiteral. The raw literals are
 * roff source as written, with their own hyphens already written as \- and their quotes as \(lq,
 * \(rq and \(dq.
 */
#include "sections.hpp"

#include "roff.hpp"

namespace vexmar::manpage {

// shell is the name of a completion subcommand. For prefix /usr, share is /usr/share and the bash
// text names /usr/share/bash-completion/completions/vexmar. The prefix goes in unescaped because
// AppendParagraphs escapes the whole text afterwards, keeping hyphens in prose lines and escaping
// them in tab lines.
std::string CompletionSetUp(std::string_view shell, const InstalledFiles& files) {
  const std::string share = files.prefix + "/share";
  // In each text, the tab lines become indented literal blocks on the page, and each blank line
  // starts a new paragraph.
  if (shell == "bash") {
    return "Generate the autocompletion script for the bash shell.\n\n"
           "The packages install it as " + share + "/bash-completion/completions/vexmar,\n"
           "where the bash-completion package loads it the first time vexmar is completed:\n"
           "nothing to set up. Without the packages, load it into the current shell with:\n\n"
           "\tsource <(vexmar completion bash)\n";
  }
  // The zsh text names two directories under share, one per package family, then an optional line
  // for ~/.zshrc, so it has three literal blocks' worth of structure: one setup line and one
  // fallback command.
  if (shell == "zsh") {
    return "Generate the autocompletion script for the zsh shell.\n\n"
           "The packages install it where each family's zsh looks:\n" + share +
           "/zsh/vendor-completions/_vexmar on Debian and Ubuntu,\n" + share +
           "/zsh/site-functions/_vexmar on RPM-based systems.\n"
           "zsh finds it once completion is enabled; if ~/.zshrc does not enable it yet, add:\n\n"
           "\tautoload -U compinit; compinit\n\n"
           "Without the packages, load it into the current shell with:\n\n"
           "\tsource <(vexmar completion zsh)\n";
  }
  // fish needs no setup step, so its text has one paragraph and one fallback command.
  if (shell == "fish") {
    return "Generate the autocompletion script for the fish shell.\n\n"
           "The packages install it as " + share + "/fish/vendor_completions.d/vexmar.fish,\n"
           "which fish loads by itself. Without the packages, load it with:\n\n"
           "\tvexmar completion fish | source\n";
  }
  // Any other shell name yields empty text, and packagedSetUp then falls back to the command's own
  // description.
  return {};
}

// Describes what each command prints on standard output. The server is escaped once and spliced
// into both the url line and the proxy line of the sample document.
std::string OutputSection(const BuildFacts& facts) {
  // EscapeLiteral writes each hyphen of the server as \-, matching how the surrounding literal
  // writes its hyphens.
  const std::string server = EscapeLiteral(facts.primary_server);
  // The sample document sits in .nf so its two-blank indentation survives filling; the version
  // block further down splices the version and author the same way.
  return R"(.SH OUTPUT
.PP
Standard output carries command results only; the log and errors go to standard error,
so redirecting standard output gives a clean file.
.TP
.B generate_config
One YAML document: every key of the configuration in a fixed order, indented by two blanks,
without comments, ending in one line feed.
The host's values replace the defaults:
.BR base_nfs_server.url ,
.BR base_image ,
.B AI.enable
and
.BR AI.proxy ;
.B output_format
lists html and json.
For example:
.RS
.nf
base_image: Halvora\-Server\-4.2\-5.10.0\-182.0.0.95.hv42\-20240611\-x86_64
base_nfs_server:
  url: )" + server + R"(
  remote_dir: /data/vexmar_base_nfs_server/mount
  mount_point: /mnt/vexmar_mountp/
tmp_dir: /data/vexmar_tmpdir/
AI:
  enable: true
  proxy: )" + server + R"(:50066
.fi
.RE
.IP
(an excerpt; the white lists, flags, directories and formats come first).
Should the document not be producible, the built-in template is written instead.
.TP
.B lsimg
The names of the entries at the top of the image server's export, one per line, sorted
byte by byte (upper case before lower case); nothing else.
Each name is a base image that
.B base_image
may name.
An empty export prints nothing.
.TP
.B version
Two lines:
.RS
.nf
vexmar version: )" + EscapeLiteral(facts.version) + R"(
author: )" + EscapeLiteral(facts.author) + R"(
.fi
.RE
.TP
.B check
Nothing: it only requires
.BR \-\-config .
.TP
.BR help ", " \-\-help
The help text of a command.
.TP
.B completion
A completion script for the named shell.
)";
}

// The example and schema entries under FILES use the same InstalledFiles paths as the
// CONFIGURATION section, so both places always name one path. The rest is fixed text about host
// tools.
std::string HostSections(const InstalledFiles& files) {
  return ".SH FILES\n"
         ".TP\n/etc/imgversion\n"
         "First source of the base image name that \\fBgenerate_config\\fR writes.\n"
         ".TP\n/etc/motd\n"
         "Second source of the base image name, read when /etc/imgversion yields none.\n"
         ".TP\n/etc/os\\-release\n"
         "Its quoted VERSION_ID is checked against the image name and picks the default image.\n"
         ".TP\n" + EscapeLiteral(files.example) + "\n"
         "An example configuration: the built-in defaults.\n"
         ".TP\n" + EscapeLiteral(files.schema) + "\n"
         "The JSON Schema of the configuration file.\n" +
         R"(.SH HOST TOOLS
.PP
.B generate_config
runs
.B ping
to find the image server that answers.
.B generate_config
and
.B lsimg
mount the server's NFS export with
.BR "sudo mount \-t nfs" ,
check mounts with
.B findmnt
and release them with
.BR "sudo umount" ;
the invoking user needs sudo rights for both, without a password prompt.
On Debian and Ubuntu these come from the packages iputils\-ping, sudo, nfs\-common and
util\-linux; on RPM-based systems from iputils, sudo, nfs\-utils and util\-linux.
The packages recommend all but util\-linux, which every system has.
Without
.BR ping ,
both servers count as silent; without
.BR sudo ,
the mount fails with
.BR "exec: \(dqsudo\(dq: executable file not found in $PATH" .
.PP
Tools are looked up on
.BR PATH ,
skipping empty, \(lq.\(rq and other relative entries, and are run without a shell.
)";
}

// Takes no input: the whole section is one literal, and none of the rules it states is derived
// from a value in this program, so it changes only when edited here.
std::string SafetySection() {
  // Each paragraph opens with a bold heading line in .B, and \(lq.\(rq prints a dot in quotes
  // without starting a request.
  return R"(.SH SAFETY
.PP
.B tmp_dir is emptied on every run.
Every
.B lsimg
run that loaded its configuration removes the directory named by
.B tmp_dir
with everything below it, although
.B lsimg
never writes there.
Never point it at a directory that holds anything of value.
An empty
.B tmp_dir
turns this off.
The removal refuses
.B /
and every directory directly below it
.RB ( /etc ", " /usr ", " /home ", " /tmp
and the like), also when they are reached through \(lq.\(rq, \(lq..\(rq, symbolic links or
repeated slashes; the refusal is logged as
.B "Failed to remove tmp dir: PATH, error: ..."
and the run still succeeds.
The removal never follows a symbolic link, never enters another mounted file system and
never starts inside the export while it is mounted.
.PP
.B The mount point must be a directory of its own.
.B lsimg
mounts the export on
.BR base_nfs_server.mount_point ,
creating it when it is missing.
After the export is unmounted, the mount directory is removed only when it is empty;
anything found there is left in place and reported.
Only a real directory that is itself a mount target is ever unmounted: never a source text,
a device node or a symbolic link.
A mount point that is a symbolic link, not a directory, or the root directory is refused
before anything is mounted.
A mount that reports success but cannot be found afterwards is an error.
.PP
Configured values that begin with \(lq\-\(rq never reach a tool as options: such a path is
passed as
.BR ./\-x ,
and an NFS source that begins with \(lq\-\(rq is refused.
.PP
Two runs on one mount point wait for each other through a lock in
.BR /run/lock ;
the second fails after waiting 10 seconds.
.PP
Signals HUP, INT, QUIT, TERM, USR1, USR2, ALRM, VTALRM, PROF, XCPU and XFSZ that arrive while
the export is mounted do not cut the run short: the tool stops the running host tool,
unmounts, cleans up, then ends by the same signal.
.PP
When the reader of standard output goes away (as with
.BR "| head" ),
the run still ends with status 0; any other write failure, such as a full disk, prints
.B "Error: write standard output: REASON"
and exits with status 1.
)";
}

// Fixed text for the log format, each log message, command errors and EXIT STATUS. The messages
// are quoted in the literal, not taken from the code that logs them.
std::string DiagnosticsSections() {
  // Each .TP entry puts a message on the tag line and its explanation indented below; .TQ adds a
  // second tag to the same entry, as for the two template errors.
  return R"(.SH DIAGNOSTICS
.PP
The log is written to standard error, one JSON object per line, with the keys in this order:
.TP
.B level
info, warn, error or dpanic.
.B dpanic
marks a condition the developers treat as a defect of the environment; the run goes on.
.TP
.B ts
the time as seconds since the Unix epoch, with a fraction.
.TP
.B caller
the source file and line of the logging call, such as cli/root.cpp:25.
.TP
.B msg
the message, partly in Chinese, as listed below.
.PP
For example:
.RS 4
.nf
{"level":"info","ts":1765856400.123456,"caller":"cli/root.cpp:25","msg":"Set GOMAXPROCS to 3"}
.fi
.RE
.PP
Within one second, each message is written at most 100 times per level, then every 100th
time. The log cannot be configured. The messages, with PATH, NAME and ERROR standing for the
variable parts:
.TP
info: Set GOMAXPROCS to N
Every command run: the parallelism limit, the processor count minus one (at least 1).
.TP
dpanic: 无法识别当前环境
\(lqCannot identify the current environment\(rq: neither image server answered a ping.
Logged twice; the configuration keeps the default server.
.TP
info: 尝试从文件PATH获取基础镜像名称
\(lqTrying to get the base image name from file PATH\(rq (/etc/imgversion, then /etc/motd).
.TP
warn: 读取PATH失败:ERROR
\(lqReading PATH failed\(rq, for instance \(lqnot a regular file\(rq or \(lqfile too large\(rq.
.TP
warn: 无法从文件PATH内容中提取基础镜像名称
\(lqNo base image name found in the contents of PATH\(rq.
.TP
error: 获取基础镜像名称失败:ERROR
\(lqGetting the base image name failed\(rq: neither file named one;
.B base_image
becomes unknown.
.TP
warn: /etc/os\-release解析基础镜像失败:ERROR
\(lq/etc/os\-release: resolving the base image failed\(rq; ERROR is
\(lq未找到VERSION_ID字段\(rq (\(lqno VERSION_ID field\(rq) or a reading error.
.TP
warn: 基础镜像名称与/etc/os\-release中的版本号不一致，使用/etc/os\-release中的版本号
\(lqThe base image name does not match the version in /etc/os\-release; the version in
/etc/os\-release is used\(rq:
.B base_image
becomes unknown, and the default image of that version is taken if the export holds no match.
.TP
error: 解析基础镜像失败:ERROR
\(lqResolving the base image failed\(rq. ERROR begins with
\(lq创建临时挂载点失败: \(rq (creating the temporary mount point failed),
\(lq挂载NFS失败: \(rq (mounting the NFS export failed),
\(lq读取NFS目录失败: \(rq (reading the NFS directory failed),
\(lq获取系统版本失败: \(rq (reading the system version failed) or
\(lq未知的系统版本: \(rq (unknown system version).
.B base_image
keeps the name read from the files, or unknown.
.TP
info: 未找到匹配镜像，使用默认值
\(lqNo matching image found, using the default\(rq of the host's version.
.TP
info: 基础镜像名称:NAME
\(lqBase image name: NAME\(rq, the value written to
.BR base_image .
.TP
warn: LLM API 不可用
\(lqLLM API unavailable\(rq: no server answered, so
.B AI.enable
is false.
.TP
error: Unmarshal failed,err:ERROR
.TQ
error: Marshal config to YAML failed, err:ERROR
The built-in template could not be read or written; the template itself was printed.
.TP
info: Cleaned up tmp dir: PATH
.B lsimg
removed
.BR tmp_dir .
.TP
error: Failed to remove tmp dir: PATH, error: ERROR
.B lsimg
could not remove
.B tmp_dir
or refused to (see SAFETY); the run still succeeds.
.PP
Command errors follow the log on standard error as \(lqError:\(rq and the text, with the
command's usage:
.TP
error loading config: ERROR
The configuration file could not be read or decoded: \(lqConfig File ... Not Found\(rq,
\(lqUnsupported Config Type ...\(rq, an open error, \(lqWhile parsing config: ...\(rq or
\(lqdecoding failed due to the following error(s): ...\(rq with one line per wrong key.
.TP
error mounting nfs: ERROR
The mount failed. ERROR is one of:
\(lqmount nfs fail. err: ..., output: ...\(rq with the output of mount, where the err part
may be \(lqnothing is mounted on DIR after the mount\(rq (mount reported success but no file
system landed there);
\(lqunmount existing nfs failed: ...\(rq when a mount left on the mount point could not be
released;
\(lqnfs source \(dqSOURCE\(dq begins with \(dq\-\(dq\(rq (a url that would read as an option);
\(lqmount point DIR is a symbolic link\(rq, \(lqmount point DIR is not a directory\(rq or
\(lqmount point DIR is the root directory\(rq;
\(lqmount point DIR is in use by another run (waited 10 s)\(rq.
.TP
读取目录失败: ERROR
\(lqReading the directory failed\(rq: the mounted export could not be listed, or
\(lqthe export is no longer mounted on DIR\(rq when the mount was taken away meanwhile; what
is still ours is unmounted again.
.TP
write standard output: REASON
The results could not be written.
.PP
The unmount and removal steps report \(lq卸载nfs失败: ERROR, 输出: OUTPUT\(rq (unmounting
NFS failed, with the output of umount; ERROR is \(lqDIR is not a mount point\(rq when DIR is no
mount target of ours, which is never unmounted) and \(lq删除路径失败: ERROR\(rq (removing the path
failed). A tool that fails shows as \(lqexit status N\(rq, \(lqsignal: NAME\(rq or the reason
it could not start.
.SH EXIT STATUS
.TP
0
Success, including every display of help.
.B generate_config
ends with 0 also when it found no image server or no base image: that shows in its document
and its log.
.TP
1
The command failed: an unknown command or flag, a missing required flag, or an error of the
command itself.
.PP
A run ended by a signal ends by that same signal, after its clean-up (see SAFETY); a shell
reports 128 plus the signal number.
)";
}

// Builds EXAMPLES, BUGS, AUTHOR and SEE ALSO. facts.author is escaped once and used both as the
// bug-report address and inside angle brackets on the AUTHOR line.
std::string ClosingSections(const BuildFacts& facts, const InstalledFiles& files) {
  const std::string author = EscapeLiteral(facts.author);
  // In the first example, \e prints a literal backslash, so the shell command goes on to the next
  // line. There the schema path from files.schema and the YAML file become sys.argv[1] and
  // sys.argv[2].
  return R"(.SH EXAMPLES
.PP
Write the configuration of this host, then check it against the schema with a YAML 1.2 reader
that rejects duplicate keys (Debian packages python3\-ruamel.yaml and python3\-jsonschema):
.RS 4
.nf
vexmar generate_config > vexmar.yaml
python3 \-c 'import json, sys, jsonschema; from ruamel.yaml import YAML
schema = json.load(open(sys.argv[1]))
jsonschema.validate(YAML(typ="safe", pure=True).load(open(sys.argv[2])), schema)' \e
  )" + EscapeLiteral(files.schema) + R"( vexmar.yaml
.fi
.RE
.PP
List the base images the configured server offers:
.RS 4
.nf
vexmar lsimg \-c vexmar.yaml
.fi
.RE
.PP
Show only the first three names; the listing still unmounts and cleans up, and exits with 0:
.RS 4
.nf
vexmar lsimg \-c vexmar.yaml | head \-n 3
.fi
.RE
.PP
Keep the log apart and show only warnings and errors:
.RS 4
.nf
vexmar generate_config > vexmar.yaml 2> vexmar.log
grep \-v '"level":"info"' vexmar.log
.fi
.RE
.SH BUGS
.PP
Messages of the log are partly in Chinese.
The log's caller names a source file of vexmar, which only helps its developers.
.B check
loads nothing and always succeeds.
Report bugs to )" + author + R"(.
.SH AUTHOR
.PP
Written by the vexmar authors; maintained by the vexmar maintainers <)" + author +
         R"(>.
.SH SEE ALSO
.BR ping (8),
.BR findmnt (8),
.BR mount (8),
.BR mount.nfs (8),
.BR umount (8),
.BR sudo (8),
.BR sudoers (5)
)";
}

}  // namespace vexmar::manpage
