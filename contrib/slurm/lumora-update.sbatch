#!/bin/bash
# One shard of a project's update per task of a Slurm job array:
#
#   sbatch --array=0-7 lumora-update.sbatch PROJECT [lumora update options]
#
# runs "lumora update PROJECT --shard K/8" in task K. The shards of a project run side by side (on
# one node or many) as long as every node sees the same data folder; their results wait in the
# project's Shards folder until "lumora merge" (lumora-merge.sbatch) folds them in. submit.sh
# submits both.
#
# Environment: LUMORA, the lumora program (default: lumora on PATH); LUMORA_DATA, the data folder
# (default: the one lumora uses for the user). A task loads as many pages at once as it was given
# processors (--cpus-per-task, at most 10), unless --threads is among the options.
#
#SBATCH --job-name=lumora-update
#SBATCH --cpus-per-task=2
#SBATCH --mem=4G
#SBATCH --output=lumora-update-%A_%a.log
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: sbatch --array=0-<N-1> $0 PROJECT [lumora update options]" >&2
  exit 2
fi
project=$1
shift

if [ -z "${SLURM_ARRAY_TASK_ID:-}" ] || [ -z "${SLURM_ARRAY_TASK_COUNT:-}" ]; then
  echo "lumora-update.sbatch: not a task of a job array (SLURM_ARRAY_TASK_ID and SLURM_ARRAY_TASK_COUNT are unset); submit it with sbatch --array=0-<N-1>" >&2
  exit 2
fi
# An array numbered from 1 (--array=1-8) counts its tasks from its first index.
shard=$((SLURM_ARRAY_TASK_ID - ${SLURM_ARRAY_TASK_MIN:-0}))
count=$SLURM_ARRAY_TASK_COUNT

data=()
if [ -n "${LUMORA_DATA:-}" ]; then
  data=(--data "$LUMORA_DATA")
fi
threads=()
case " $* " in
  *" --threads "* | *" --threads="*) ;;
  *)
    if [[ ${SLURM_CPUS_PER_TASK:-} =~ ^[1-9][0-9]*$ ]]; then
      threads=(--threads "$((SLURM_CPUS_PER_TASK < 10 ? SLURM_CPUS_PER_TASK : 10))")
    fi
    ;;
esac

echo "lumora-update.sbatch: shard $shard/$count of \"$project\" on $(hostname)"
exec "${LUMORA:-lumora}" "${data[@]}" update "$project" --shard "$shard/$count" "${threads[@]}" "$@"
