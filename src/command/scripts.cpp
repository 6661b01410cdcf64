#include "command/scripts.hpp"

#include <array>
#include <utility>

// Each script asks the program itself for candidates: `<program> __complete <words> <current>`
// answers one candidate per line ("name<TAB>description") and a last line ":<directive>",
// where bit 4 forbids file names. @PROG@ is the program's name, @FUNC@ the same made safe
// for function names, @REQUEST@ the request command.
namespace vexmar::command {
namespace {

constexpr std::string_view kBash = R"script(# bash completion for @PROG@ -*- shell-script -*-

__@FUNC@_complete() {
    local cur words cword
    if declare -F _get_comp_words_by_ref >/dev/null 2>&1; then
        _get_comp_words_by_ref -n "=:" cur words cword
    else
        cur=${COMP_WORDS[COMP_CWORD]}
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
    fi

    local -a lines
    mapfile -t lines < <("${words[0]}" @REQUEST@ "${words[@]:1:cword-1}" "$cur" 2>/dev/null)
    COMPREPLY=()
    (( ${#lines[@]} )) || return 0
    local directive=${lines[-1]#:}
    unset 'lines[-1]'
    [[ $directive =~ ^[0-9]+$ ]] || directive=0

    local line
    for line in "${lines[@]}"; do
        line=${line%%$'\t'*}
        [[ -n $line && $line == "$cur"* ]] && COMPREPLY+=("$line")
    done
    if (( ${#COMPREPLY[@]} == 0 && (directive & 4) == 0 )); then
        compopt -o filenames 2>/dev/null
        if declare -F _filedir >/dev/null 2>&1; then
            _filedir
        else
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        fi
    fi
    return 0
}

complete -F __@FUNC@_complete @PROG@
)script";

constexpr std::string_view kZsh = R"script(#compdef @PROG@
# zsh completion for @PROG@

_@FUNC@() {
    local -a lines candidates
    local directive line name
    lines=("${(@f)$("${words[1]}" @REQUEST@ "${(@)words[2,CURRENT]}" 2>/dev/null)}")
    (( ${#lines} )) || return 1
    directive=${lines[-1]#:}
    lines[-1]=()
    [[ $directive == <-> ]] || directive=0

    for line in "${lines[@]}"; do
        [[ -n $line ]] || continue
        name=${line%%$'\t'*}
        name=${name//:/\\:}
        if [[ $line == *$'\t'* ]]; then
            candidates+=("$name:${line#*$'\t'}")
        else
            candidates+=("$name")
        fi
    done
    if (( ${#candidates} )); then
        _describe -t @FUNC@-candidates '@PROG@' candidates
        return
    fi
    if (( (directive & 4) == 0 )); then
        _files
        return
    fi
    return 1
}

if [[ $funcstack[1] == _@FUNC@ ]]; then
    _@FUNC@ "$@"
else
    compdef _@FUNC@ @PROG@
fi
)script";

constexpr std::string_view kFish = R"script(# fish completion for @PROG@

function __@FUNC@_complete
    set -l words (commandline -opc)
    set -l current (commandline -ct)
    set -l program $words[1]
    set -e words[1]
    set -l lines ($program @REQUEST@ $words $current 2>/dev/null)
    or return
    test (count $lines) -gt 0; or return
    set -l directive (string replace -r '^:' '' -- $lines[-1])
    set -e lines[-1]
    string match -qr '^[0-9]+$' -- $directive; or set directive 0
    for line in $lines
        test -n "$line"; and printf '%s\n' $line
    end
    if test (count $lines) -eq 0; and test (math "bitand($directive, 4)") -eq 0
        __fish_complete_path $current
    end
end

complete -c @PROG@ -e
complete -c @PROG@ -f -a '(__@FUNC@_complete)'
)script";

constexpr std::string_view kPowershell = R"script(# powershell completion for @PROG@

Register-ArgumentCompleter -CommandName '@PROG@' -ScriptBlock {
    param($WordToComplete, $CommandAst, $CursorPosition)

    $Line = "$CommandAst"
    if ($Line.Length -gt $CursorPosition) {
        $Line = $Line.Substring(0, $CursorPosition)
    }
    $Words = @($Line.Split(' ', [StringSplitOptions]::RemoveEmptyEntries))
    $Program = $Words[0]
    $Typed = @($Words | Select-Object -Skip 1)
    if ($WordToComplete -ne '' -and $Typed.Count -gt 0) {
        $Typed = @($Typed | Select-Object -SkipLast 1)
    }
    # Legacy argument passing (before PowerShell 7.3) drops an empty argument unless it is
    # quoted; the standard passing of later versions hands both '' and quotes over as they are.
    $Passing = Get-Variable PSNativeCommandArgumentPassing -ValueOnly -ErrorAction Ignore
    $Current = $WordToComplete
    if ($Current -eq '' -and ($null -eq $Passing -or $Passing -eq 'Legacy')) { $Current = '""' }

    $Lines = @(& $Program @REQUEST@ @Typed $Current 2>$null)
    if ($Lines.Count -eq 0) { return }
    $Directive = 0
    [int]::TryParse($Lines[-1].TrimStart(':'), [ref]$Directive) | Out-Null
    $Candidates = @($Lines | Select-Object -SkipLast 1 | Where-Object { $_ -ne '' })

    foreach ($Candidate in $Candidates) {
        $Name, $Description = $Candidate.Split("`t", 2)
        if (-not $Description) { $Description = $Name }
        if ($Name -like "$WordToComplete*") {
            [System.Management.Automation.CompletionResult]::new(
                $Name, $Name, 'ParameterValue', $Description)
        }
    }
    if ($Candidates.Count -eq 0 -and ($Directive -band 4) -eq 0) {
        Get-ChildItem -Path "$WordToComplete*" -ErrorAction SilentlyContinue | ForEach-Object {
            [System.Management.Automation.CompletionResult]::new(
                $_.Name, $_.Name, 'ProviderItem', $_.Name)
        }
    }
}
)script";

std::string_view templateFor(std::string_view shell) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kScripts{{
      {"bash", kBash}, {"zsh", kZsh}, {"fish", kFish}, {"powershell", kPowershell}}};
  for (const auto& [name, text] : kScripts) {
    if (name == shell) return text;
  }
  return {};
}

std::string functionName(std::string_view program) {
  std::string name(program);
  for (char& c : name) {
    bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!safe) c = '_';
  }
  return name;
}

}  // namespace

std::string CompletionScript(std::string_view shell, std::string_view program,
                             Descriptions descriptions) {
  std::string_view request =
      descriptions == Descriptions::Shown ? "__complete" : "__completeNoDesc";
  std::string function = functionName(program);
  const std::array<std::pair<std::string_view, std::string_view>, 3> marks{
      {{"@PROG@", program}, {"@FUNC@", function}, {"@REQUEST@", request}}};
  std::string script;
  std::string_view text = templateFor(shell);
  while (!text.empty()) {
    std::size_t at = text.find('@');
    script += text.substr(0, at);
    if (at == std::string_view::npos) break;
    text.remove_prefix(at);
    bool replaced = false;
    for (const auto& [mark, value] : marks) {
      if (text.starts_with(mark)) {
        script += value;
        text.remove_prefix(mark.size());
        replaced = true;
        break;
      }
    }
    if (!replaced) {
      script += '@';
      text.remove_prefix(1);
    }
  }
  return script;
}

}  // namespace vexmar::command
