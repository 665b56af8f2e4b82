#!/bin/sh
# Starts the installed panel. The program keeps its skins in "gp_skins" beside its working
# directory, so it runs from its own folder.
here=$(CDPATH= cd -- "$(dirname -- "$0")" && pwd)
cd "$here/../lib/q9" || exit 1
exec ./q9 "$@"
