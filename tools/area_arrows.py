#!/usr/bin/env python3
"""area_arrows.py [ROOT]: the include arrows between game areas (game/<area>/) that run
back up the layering of docs/architecture.md, with the files that make each one."""
import os,re,collections,sys
root=sys.argv[1] if len(sys.argv)>1 else '.'
order='records,platform,framework,input,render,camera,sound,text,fight,effects,opponent,progress,online,frontend,flow,main'.split(',')
pos={a:i for i,a in enumerate(order)}
inc=re.compile(r'#include\s+"(game/[^"]+)"')
F=collections.defaultdict(lambda: collections.defaultdict(set))
for d,_,fs in os.walk(os.path.join(root,'game')):
    for f in fs:
        p=os.path.relpath(os.path.join(d,f),root); a=p.split('/')[1]
        for m in inc.finditer(open(os.path.join(root,p),errors='replace').read()):
            t=m.group(1); b=t.split('/')[1]
            if b!=a and a in pos and b in pos and pos[b]>pos[a]: F[(a,b)][p].add(t)
print('layering, bottom first:', ' < '.join(order))
print(len(F),'arrows run back up:')
for (a,b),files in sorted(F.items(),key=lambda x:len(x[1])):
    print(f'{a} -> {b} ({len(files)} files)')
    for p,ts in sorted(files.items()): print('    ',p,'->',', '.join(sorted(ts)))
