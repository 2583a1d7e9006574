#!/bin/sh
# Validates an LV2 bundle's descriptions: valide-lv2.sh LV2_VALIDATE BUNDLE_DIR. Fails on any error.
out=$("$1" "$2"/*.ttl 2>&1)
echo "$out" | grep -iE "error|warn" | head -20
echo "$out" | tail -1
echo "$out" | grep -q "Found 0 errors"
