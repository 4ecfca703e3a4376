#!/usr/bin/env bash
# The shipped files: language files, help, dictionary and samples agree with
# their sources and with the host's formats.
set -euo pipefail
bash "$JX_ROOT/dist/check-dist.sh"
