#!/usr/bin/env bash
# The main job: builds the plug-in and loads it through the project's host.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
require_packages "${BUILD_PACKAGES[@]}" "${DEMO_PACKAGES[@]}"
build_preset dev
ctest --preset dev -R 'Entry' --output-on-failure
