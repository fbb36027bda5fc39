# shellcheck shell=bash
# The project's C++ sources as the checks see them. Sourced by
# check-includes.sh and check-format.sh, so that both check the same files.
#
# The files are the ones in git's index: committed files and files staged with
# `git add` (their text in the working tree is what is checked). Files git does
# not track are not seen, as in CI's clean clone; neither are tracked files
# deleted from the working tree.
#
# The project writes C++ in *.h and *.cc files only. A file with another C++
# extension (.hpp, .cpp, .inc, .ipp, ...) would escape both checks, so it is
# refused instead of checked.

# The extensions, in lower case, that name C++ (or C) sources; *.h and *.cc in
# other cases (a.H, a.CC) are refused too.
cxx_extensions=(h cc c cp cpp cxx c++ cppm ixx hh hp hpp hxx h++ inc inl ipp tcc tpp)

# Sets cxx_sources to the project's C++ sources and cxx_refused to the files
# with another C++ extension; returns 1 when git cannot list the files.
cxx_list_sources() {
  local listing file ext e
  cxx_sources=() cxx_refused=()
  listing=$(git ls-files -z | tr '\0' '\n') || return 1
  while IFS= read -r file; do
    [ -f "$file" ] || continue
    case $file in *.h | *.cc) cxx_sources+=("$file"); continue ;; esac
    ext=${file##*/}  # the file's own name
    [[ $ext == *.* ]] || continue
    ext=${ext##*.} ext=${ext,,}
    for e in "${cxx_extensions[@]}"; do
      if [ "$ext" = "$e" ]; then cxx_refused+=("$file"); break; fi
    done
  done <<<"$listing"
}

# Why a file of cxx_refused is refused, on one line that names it.
cxx_refusal() {
  echo "$1: a C++ source named *.${1##*.} (refused: the project's C++ sources are" \
    "*.h and *.cc files, and the checks read no other names)"
}
