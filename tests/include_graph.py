#!/usr/bin/env python3
"""Checks the include graph of src/ between subsystem folders: no folder reaches itself through
others, the run reaches writers only through the format table, and no writer, nor the contract
below them, includes the run.

usage: include_graph.py SRC
"""
import os
import re
import sys

WRITERS = {'dbase', 'text', 'sql', 'markup', 'rtf', 'books'}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/[^"]+"', re.M)


def folder_graph(src):
    graph = {}
    for folder in sorted(os.listdir(src)):
        path = os.path.join(src, folder)
        if not os.path.isdir(path):
            continue
        edges = graph.setdefault(folder, set())
        for root, _, files in os.walk(path):
            for name in files:
                if name.endswith(('.h', '.cpp')):
                    with open(os.path.join(root, name), encoding='utf-8') as f:
                        for target in INCLUDE.findall(f.read()):
                            if target != folder and os.path.isdir(os.path.join(src, target)):
                                edges.add(target)
    return graph


def find_cycle(graph):
    state = {}
    stack = []

    def visit(node):
        state[node] = 'open'
        stack.append(node)
        for target in sorted(graph.get(node, ())):
            if state.get(target) == 'open':
                return stack[stack.index(target):] + [target]
            if target not in state:
                cycle = visit(target)
                if cycle:
                    return cycle
        stack.pop()
        state[node] = 'done'
        return None

    for node in sorted(graph):
        if node not in state:
            cycle = visit(node)
            if cycle:
                return cycle
    return None


def main():
    graph = folder_graph(sys.argv[1])
    problems = []
    cycle = find_cycle(graph)
    if cycle:
        problems.append('include cycle: ' + ' -> '.join(cycle))
    for writer in sorted(WRITERS & graph.keys()):
        if 'engine' in graph[writer] or 'formats' in graph[writer]:
            problems.append(f'{writer} includes the run or the format table')
    if graph.get('engine', set()) & WRITERS:
        problems.append('engine includes writers: ' + ', '.join(sorted(graph['engine'] & WRITERS)))
    if graph.get('contract', set()) & (WRITERS | {'engine', 'formats'}):
        problems.append('contract includes what is built on it')
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
