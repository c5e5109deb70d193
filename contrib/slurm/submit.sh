#!/bin/bash
# Submits a project's update as a Slurm job array of N shards and the merge that follows it:
#
#   contrib/slurm/submit.sh PROJECT N [lumora update options]
#
# The array's tasks run lumora-update.sbatch (one shard each); the merge job (lumora-merge.sbatch)
# waits for all of them, however they end (afterany), and folds in what they left. Extra options
# go to every "lumora update" (for example --threads 4 or --not-ok); SBATCH_* variables and the
# #SBATCH lines of the two scripts set the scheduler's side (partition, time, memory). LUMORA and
# LUMORA_DATA are passed on to the jobs (see lumora-update.sbatch). Prints both job ids.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 PROJECT N [lumora update options]" >&2
  exit 2
fi
project=$1
count=$2
shift 2
if ! [[ $count =~ ^[1-9][0-9]*$ ]]; then
  echo "submit.sh: N must be a whole number of shards from 1 on, not \"$count\"" >&2
  exit 2
fi
if ! command -v sbatch > /dev/null; then
  echo "submit.sh: sbatch is not on PATH: run this on a host that submits Slurm jobs" >&2
  exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# --parsable prints "<job id>" or "<job id>;<cluster>".
array=$(sbatch --parsable --array="0-$((count - 1))" "$here/lumora-update.sbatch" "$project" "$@")
array=${array%%;*}
if ! [[ $array =~ ^[0-9]+$ ]]; then
  echo "submit.sh: sbatch gave no job id for the array (\"$array\")" >&2
  exit 1
fi
merge=$(sbatch --parsable --dependency="afterany:$array" "$here/lumora-merge.sbatch" "$project" "$count")
merge=${merge%%;*}
echo "update of \"$project\": array job $array ($count shards), merge job $merge"
