#!/usr/bin/env bash
# The layer check itself, on scratch trees made from the real table: a tree that keeps the
# layers passes, and each kind of fault fails the check with a line that names it.
set -euo pipefail
scripts=$(cd "$(dirname "$0")/.." && pwd)
check="$scripts/check-layers"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
tree="$scratch/tree"
failed=0

# A fresh tree: the real table, a folder for each of its rows, and a few files that keep the
# layers (a plain file, a dialog over it, two units of the shell one way).
fresh_tree() {
  rm -rf "$tree"
  mkdir -p "$tree/scripts"
  cp "$scripts/layers.txt" "$tree/scripts/layers.txt"
  bash "$check" --print "$tree" | sed 's/:.*//' | while read -r folder; do mkdir -p "$tree/$folder"; done
  put items/item_files.h '#include "accounts/amounts.h"'
  put items/item_files.cpp '#include "items/item_files.h"'
  put items/dialogs/intake_dialogs.h '#include "platform/tv/dialog.h"' '#include "items/item_files.h"'
  put items/dialogs/intake_dialogs.cpp '#include "items/dialogs/intake_dialogs.h"'
  put shell/commands.h '#include "items/dialogs/intake_dialogs.h"'
  put shell/commands.cpp '#include "shell/commands.h"'
  put shell/app.cpp '#include "shell/commands.h"'
}

# put FILE LINE...: the file of the tree, holding the lines.
put() {
  local file="$tree/$1"
  shift
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" >"$file"
}

# expect NAME pass | fail TEXT: runs the check on the tree as it stands.
expect() {
  local name=$1 want=$2 text=${3-} out rc=0
  out=$(bash "$check" "$tree" 2>&1) || rc=$?
  if [ "$want" = pass ] && [ $rc -ne 0 ]; then
    echo "FAIL $name: the check failed on a tree that keeps the layers:"; echo "$out"; failed=1
  elif [ "$want" = fail ] && [ $rc -eq 0 ]; then
    echo "FAIL $name: the check passed:"; echo "$out"; failed=1
  elif [ "$want" = fail ] && ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL $name: no line with \"$text\" in:"; echo "$out"; failed=1
  else
    echo "ok   $name"
  fi
}

fresh_tree
expect "a tree that keeps the layers" pass

fresh_tree
put items/lookup_operations.cpp '#include "items/item_files.h"' '#include "platform/tv/view.h"'
expect "a plain file that includes the framework" fail \
  'items/lookup_operations.cpp:2: includes "platform/tv/view.h", but items may not include platform/tv'

fresh_tree
put printing/print_queue.cpp '#include "printing/dialogs/questionnaire.h"'
expect "a plain file that includes its own dialogs" fail \
  'printing/print_queue.cpp:1: includes "printing/dialogs/questionnaire.h", but printing may not include printing/dialogs'

fresh_tree
put items/dialogs/tests/lookup_dialogs_test.cpp '#include "shell/commands.h"'
expect "a dialogs test that includes from above" fail \
  'but items/dialogs/tests may not include shell'

fresh_tree
put tools/make_labels.cpp '#include "items/item_files.h"'
expect "a folder missing from the table" fail 'tools/make_labels.cpp: the folder tools has no row'

fresh_tree
rmdir "$tree/fuzz"
expect "a row of a folder that is not there" fail 'the row fuzz names no folder'

fresh_tree
sed -i 's|^common:.*|common: platform/os shell|' "$tree/scripts/layers.txt"
expect "a loop in the table" fail 'the table has a loop'

fresh_tree
put shell/menus.h '#include "shell/command_table.h"'
put shell/command_table.cpp '#include "shell/menus.h"'
expect "two units of a folder that include each other" fail 'A circle of includes inside a folder'

# As the shell's commands once were: the router includes the commands' header, and a command
# file includes the router's header; three files, each under its own name.
fresh_tree
put shell/rally_app.h '#include "shell/commands.h"'
put shell/rally_app.cpp '#include "shell/rally_app.h"' '#include "shell/list_commands.h"'
put shell/list_commands.h '#include "shell/commands.h"'
put shell/list_commands.cpp '#include "shell/list_commands.h"' '#include "shell/shell_commands.h"'
put shell/shell_commands.cpp '#include "shell/rally_app.h"'
expect "a circle round three units" fail 'shell/shell_commands'

fresh_tree
put shell/a.cpp '#include "b.h"'
put shell/b.cpp '#include "a.h"'
expect "a circle by includes without a folder" fail 'A circle of includes inside a folder'

fresh_tree
put shell/a.h '#include "shell/b.h"'
put shell/b.h '#include "shell/c.h"'
put shell/a.cpp '#include "shell/a.h"' '#include "shell/c.h"'
expect "units that include each other one way only" pass

fresh_tree
{
  echo "# A tree"
  echo '<!-- layers: printed from scripts/layers.txt -->'
  echo '```'
  bash "$check" --print "$tree"
  echo '```'
  echo '<!-- end of layers -->'
} >"$tree/README.md"
expect "a README whose list is the table's" pass
sed -i 's|^items:.*|items:                  accounts settings common platform/os platform/tv|' "$tree/README.md"
expect "a README whose list is not the table's" fail "README.md: the list of the layers is not"

exit $failed
