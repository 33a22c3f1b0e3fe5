#!/usr/bin/env python3
"""area_arrows.py [--best] [ROOT]: the include arrows between game areas (game/<area>/) that
run back up the layering of docs/architecture.md, with the files that make each one.
--best also finds the order of the areas with the fewest pairs running back up (every order
is weighed, area by area from the ground up) and prints it with its count."""
import os,re,collections,sys
args=[a for a in sys.argv[1:] if a!='--best']
best='--best' in sys.argv[1:]
root=args[0] if args else '.'
order='records,platform,framework,input,render,camera,sound,text,fight,effects,opponent,progress,online,frontend,flow,main'.split(',')
pos={a:i for i,a in enumerate(order)}
inc=re.compile(r'#include\s+"(game/[^"]+)"')
F=collections.defaultdict(lambda: collections.defaultdict(set))
P=set()  # every (from, to) pair of areas an include joins
for d,_,fs in os.walk(os.path.join(root,'game')):
    for f in fs:
        p=os.path.relpath(os.path.join(d,f),root); a=p.split('/')[1]
        for m in inc.finditer(open(os.path.join(root,p),errors='replace').read()):
            t=m.group(1); b=t.split('/')[1]
            if b!=a and a in pos and b in pos:
                P.add((a,b))
                if pos[b]>pos[a]: F[(a,b)][p].add(t)
print('layering, bottom first:', ' < '.join(order))
print(len(F),'arrows run back up:')
for (a,b),files in sorted(F.items(),key=lambda x:len(x[1])):
    print(f'{a} -> {b} ({len(files)} files)')
    for p,ts in sorted(files.items()): print('    ',p,'->',', '.join(sorted(ts)))
if best:
    # The fewest pairs that run back up over all orders: cost[S] is the least for the
    # areas of set S laid on the lowest floors, each new area paying for the areas below
    # it that include it.
    n=len(order); index={a:i for i,a in enumerate(order)}
    into=[0]*n
    for a,b in P: into[index[b]]|=1<<index[a]
    full=(1<<n)-1; cost=[n*n]*(1<<n); last=[-1]*(1<<n); cost[0]=0
    for S in range(1<<n):
        c=cost[S]
        for x in range(n):
            if not S>>x&1:
                T=S|1<<x; v=c+bin(into[x]&S).count('1')
                if v<cost[T]: cost[T]=v; last[T]=x
    found=[]; S=full
    while S: found.append(order[last[S]]); S^=1<<last[S]
    print('fewest pairs running back up over every order of the areas:',cost[full])
    print('one such order, bottom first:',' < '.join(reversed(found)))
