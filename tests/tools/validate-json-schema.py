#!/usr/bin/env python3
"""Validates JSON files against a JSON Schema: one line per problem, exit status 1 if any."""
import json
import sys

import jsonschema


def main(arguments):
    if len(arguments) < 2:
        print("usage: validate-json-schema.py SCHEMA FILE...", file=sys.stderr)
        return 2
    with open(arguments[0], encoding="utf-8") as schema_file:
        schema = json.load(schema_file)
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    validator = validator_class(schema)
    failed = False
    for path in arguments[1:]:
        with open(path, encoding="utf-8") as instance_file:
            instance = json.load(instance_file)
        for error in sorted(validator.iter_errors(instance), key=lambda e: list(e.absolute_path)):
            place = "".join(f"[{p}]" if isinstance(p, int) else f".{p}" for p in error.absolute_path).lstrip(".")
            print(f"{path}: {place or '(root)'}: {error.message}")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
