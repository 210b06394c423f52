# Shared by the package tests: failing with one line, and the tools they need.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The tools come from Debian packages that .ci/install-deps installs; a missing one
# fails the test instead of skipping it, so that CI never passes without checking.
need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || fail "$tool is missing; run .ci/install-deps as root"
    done
}
