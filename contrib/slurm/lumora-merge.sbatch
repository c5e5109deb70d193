#!/bin/bash
# The merge of a project's shards once every task of its update array has ended:
#
#   sbatch --dependency=afterany:<array job> lumora-merge.sbatch PROJECT N
#
# runs "lumora merge PROJECT --shards N": the shards' results go into the project, which is
# stamped and gets its review pages; shards that left no result, or a damaged one, are named in
# the log and end the job with status 1. Environment as for lumora-update.sbatch.
#
#SBATCH --job-name=lumora-merge
#SBATCH --cpus-per-task=1
#SBATCH --mem=2G
#SBATCH --output=lumora-merge-%j.log
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: sbatch --dependency=afterany:<array job> $0 PROJECT N" >&2
  exit 2
fi

data=()
if [ -n "${LUMORA_DATA:-}" ]; then
  data=(--data "$LUMORA_DATA")
fi
exec "${LUMORA:-lumora}" "${data[@]}" merge "$1" --shards "$2"
