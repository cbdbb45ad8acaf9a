#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Companion module's package as "Import module package" takes it, in a copy of the
# module's folder so the source tree is left as it is, and checks what Companion reads of it.
# Usage: package-check.sh <module folder> <project contact>
set -euo pipefail
module=$1
contact=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ ! -d "$module/node_modules/@companion-module/tools" ]; then
  echo "package-check: run 'npm ci' in $module first (scripts/setup.sh does)" >&2
  exit 1
fi
mkdir "$work/module"
cp -r "$module/package.json" "$module/package-lock.json" "$module/companion" "$module/src" "$work/module/"
ln -s "$module/node_modules" "$work/module/node_modules"
(cd "$work/module" && npx --no-install companion-module-build --ignore-license-rules >"$work/build.log" 2>&1) || {
  cat "$work/build.log" >&2
  exit 1
}
packages=("$work"/module/*.tgz)
[ -f "${packages[0]}" ] || { echo "package-check: no .tgz was made" >&2; cat "$work/build.log" >&2; exit 1; }
echo "package-check: built $(basename "${packages[0]}")"
mkdir "$work/unpacked"
tar -xzf "${packages[0]}" -C "$work/unpacked"

node - "$work/unpacked/pkg" "$contact" "$module/package.json" <<'JS'
const fs = require('node:fs')
const path = require('node:path')
const [root, contact, sourcePackage] = process.argv.slice(2)
const manifest = JSON.parse(fs.readFileSync(path.join(root, 'companion/manifest.json'), 'utf8'))
const version = JSON.parse(fs.readFileSync(sourcePackage, 'utf8')).version
const failures = []
const expect = (what, ok) => { if (!ok) failures.push(what) }
expect('id is quorvane-timer', manifest.id === 'quorvane-timer')
expect('manufacturer is Quorvane', manifest.manufacturer === 'Quorvane')
expect('name and shortname are set', !!manifest.name && !!manifest.shortname)
expect('products are listed', Array.isArray(manifest.products) && manifest.products.length > 0)
expect('keywords are listed', Array.isArray(manifest.keywords) && manifest.keywords.length > 0)
expect('legacyIds is a list', Array.isArray(manifest.legacyIds))
expect(`version is the package's ${version}`, manifest.version === version)
expect(`a maintainer has the contact ${contact}`, (manifest.maintainers || []).some((m) => m.email === contact))
const runtime = manifest.runtime || {}
expect('runtime is node18 or node22', ['node18', 'node22'].includes(runtime.type))
expect('runtime api is nodejs-ipc', runtime.api === 'nodejs-ipc')
const entry = path.resolve(root, 'companion', runtime.entrypoint || '')
expect(`the entrypoint ${runtime.entrypoint} is in the package`, !!runtime.entrypoint && entry.startsWith(root + path.sep) && fs.existsSync(entry))
expect('HELP.md is in the package', fs.existsSync(path.join(root, 'companion/HELP.md')))
if (fs.existsSync(entry)) {
  const bundle = fs.readFileSync(entry, 'utf8')
  // Companion loads the package without node_modules: the WebSocket library must be inside.
  expect('the WebSocket library is bundled', !/require\(["']ws["']\)/.test(bundle) && bundle.includes('Sec-WebSocket-Key'))
}
if (failures.length) {
  for (const f of failures) console.error(`package-check: not so: ${f}`)
  process.exit(1)
}
console.log('package-check: 1 passed, 0 failed')
JS
