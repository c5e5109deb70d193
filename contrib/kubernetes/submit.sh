#!/bin/bash
# Runs a project's update on Kubernetes as an Indexed Job of N shards, then its merge:
#
#   contrib/kubernetes/submit.sh PROJECT N IMAGE CLAIM
#
# IMAGE is a container image that holds lumora, qzupdate and their libraries under /opt/lumora
# (with this folder as /opt/lumora/contrib/kubernetes); CLAIM a ReadWriteMany persistent volume
# claim that holds the data folder. The script applies the update job, waits until it has ended
# (complete or failed), then applies the merge job and prints the names of both. kubectl's
# current context and namespace are used. Untested here: see lumora-update-job.yaml.
set -euo pipefail

if [ $# -ne 4 ]; then
  echo "usage: $0 PROJECT N IMAGE CLAIM" >&2
  exit 2
fi
project=$1
count=$2
image=$3
claim=$4
if ! [[ $count =~ ^[1-9][0-9]*$ ]]; then
  echo "submit.sh: N must be a whole number of shards from 1 on, not \"$count\"" >&2
  exit 2
fi
# The values go into YAML as they are: a project is best named by its number here.
for value in "$project" "$image" "$claim"; do
  if ! [[ $value =~ ^[A-Za-z0-9][A-Za-z0-9._:/@-]*$ ]]; then
    echo "submit.sh: \"$value\" cannot be written into the job as it is (name the project by its number)" >&2
    exit 2
  fi
done
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
name="lumora-$(date +%Y%m%d-%H%M%S)"

render() {
  sed -e "s|@NAME@|$name|g" -e "s|@PROJECT@|$project|g" -e "s|@SHARDS@|$count|g" \
    -e "s|@IMAGE@|$image|g" -e "s|@CLAIM@|$claim|g" "$here/$1"
}

render lumora-update-job.yaml | kubectl apply -f -
echo "update of \"$project\": job $name-update ($count shards)"
while :; do
  state=$(kubectl get job "$name-update" -o 'jsonpath={.status.conditions[?(@.status=="True")].type}')
  case " $state " in
    *" Complete "* | *" Failed "*) break ;;
  esac
  sleep "${LUMORA_POLL_SECONDS:-30}"
done
render lumora-merge-job.yaml | kubectl apply -f -
echo "update of \"$project\" ended ($state): merge job $name-merge"
