# Gridlark: the two commands that matter on a fresh Debian 12 machine.
#   make run   installs what is missing, builds and starts the editor under Wine
#   make test  installs what is missing, builds everything and runs every test
.PHONY: run test bench build deps clean

run:
	@scripts/run-editor

test:
	@scripts/run-tests

bench:
	@scripts/bench

build: deps
	@scripts/build native
	@scripts/build win64

deps:
	@scripts/install-deps

clean:
	rm -rf build
