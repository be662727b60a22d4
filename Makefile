# Gridlark: the two commands that matter on a fresh Debian 12 machine.
#   make run   installs what is missing, builds and starts the editor under Wine
#   make test  installs what is missing, builds everything and runs every test
.PHONY: run test bench fuzz monkey build dist deps clean

run:
	@scripts/run-editor

test:
	@scripts/run-tests

bench:
	@scripts/bench

# Every fuzz target for FUZZ_SECONDS each (default 180), one after the other.
fuzz: deps
	@scripts/fuzz $${FUZZ_SECONDS:-180}

# Random input to the editor under Wine for MONKEY_SECONDS (default 600).
monkey: deps
	@scripts/monkey $${MONKEY_SECONDS:-600}

build: deps
	@scripts/build native
	@scripts/build win64

# The release zip, build/dist/gridlark-<version>-win64.zip.
dist: deps
	@scripts/dist

deps:
	@scripts/install-deps

clean:
	rm -rf build
