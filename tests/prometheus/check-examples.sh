#!/usr/bin/env bash
# Checks the example Prometheus files with Prometheus' own tool: the configuration and rules
# load, and the alerts fire as their unit tests say. Skipped (77) where promtool is missing.
set -euo pipefail
examples=$1
tests=$2
if ! command -v promtool >/dev/null; then
  echo "SKIP: promtool (Debian prometheus) is not installed; the example rules are not checked"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$examples"/prometheus.yml "$examples"/tarvik-rules.yml "$tests"/tarvik-rules.test.yml "$work"/
cd "$work"
promtool check config prometheus.yml
promtool check rules tarvik-rules.yml
promtool test rules tarvik-rules.test.yml
