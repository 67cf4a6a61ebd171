# Writes the manual page halcyralink.1 and the bash completion from the program's own
# --help, so both always say what the program does. Run as a script:
#   cmake -DPROGRAM=... -DVERSION=... -DMAN_PAGE=... -DCOMPLETION=... -P CommandDocs.cmake

function(help_of out)
  execute_process(COMMAND ${PROGRAM} ${ARGN} --help
    OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGN} --help failed (${status})")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Help text as roff that shows it as it is: no line starts a request, backslashes and
# hyphens stay what they are.
function(as_roff out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(PREPEND text "\n")
  string(REPLACE "\n." "\n\\&." text "${text}")
  string(REPLACE "\n'" "\n\\&'" text "${text}")
  set(${out} ".nf${text}.fi\n" PARENT_SCOPE)
endfunction()

help_of(top)
string(FIND "${top}" "Subcommands:\n" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${PROGRAM} --help lists no commands")
endif()
string(SUBSTRING "${top}" ${start} -1 listed)
string(REGEX MATCHALL "\n  [a-z][a-z-]+" names "${listed}")
list(TRANSFORM names REPLACE "\n  " "")

# Every option of the program and of each command, for the completion.
function(options_of out text)
  string(REGEX MATCHALL "--[a-z][a-z0-9-]*" found "${text}")
  list(REMOVE_DUPLICATES found)
  list(JOIN found " " joined)
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()

as_roff(page "${top}")
set(man ".TH HALCYRALINK 1 \"\" \"halcyralink ${VERSION}\" \"User Commands\"\n")
string(APPEND man ".SH NAME\nhalcyralink \\- the practice's link to its clearinghouse\n")
string(APPEND man ".SH SYNOPSIS\n.B halcyralink\n[\\fIOPTIONS\\fR] \\fICOMMAND\\fR [\\fICOMMAND OPTIONS\\fR]\n")
string(APPEND man ".SH DESCRIPTION\n${page}.SH COMMANDS\n")
options_of(global_options "${top}")
set(cases "")
foreach(name IN LISTS names)
  help_of(help ${name})
  as_roff(page "${help}")
  string(APPEND man ".SS ${name}\n${page}")
  options_of(command_options "${help}")
  string(APPEND cases "    ${name}) options=\"${command_options}\" ;;\n")
endforeach()
string(APPEND man ".SH SEE ALSO\n.BR systemctl (1),\n.BR systemd.timer (5)\n")
file(WRITE ${MAN_PAGE} "${man}")

list(JOIN names " " commands)
file(WRITE ${COMPLETION} "# bash completion for halcyralink, written from its --help
_halcyralink() {
  local cur=\${COMP_WORDS[COMP_CWORD]} prev=\${COMP_WORDS[COMP_CWORD-1]}
  local commands=\"${commands}\" command=\"\" word options
  for word in \"\${COMP_WORDS[@]:1:COMP_CWORD-1}\"; do
    if [[ -z $command && \" $commands \" == *\" $word \"* ]]; then command=$word; fi
  done
  case $prev in
    --home|--inbound|--outbound|--history)
      COMPREPLY=($(compgen -d -- \"$cur\")); return ;;
    --database|--from|--to|--html|--text)
      COMPREPLY=($(compgen -f -- \"$cur\")); return ;;
  esac
  case $command in
${cases}    *) options=\"${global_options}\" ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))
  elif [[ -z $command ]]; then
    COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\"))
  else
    COMPREPLY=($(compgen -f -- \"$cur\"))
  fi
}
complete -F _halcyralink halcyralink
")
