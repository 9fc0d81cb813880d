#!/usr/bin/python3
"""How alike our slide drawings are to LibreOffice's renders of the same decks.

Each deck goes to PDF through LibreOffice and each page to a PNG 960 pixels wide
(pdftoppm); our drawings come from the engine's command line as SVG and are rasterised by
Chromium at the same width; the two are compared as greyscale images by SSIM (1.0 is
identical). Every slide of a deck must reach the deck's floor from the floors file.

Usage: similarity.py --cli ENGINE --ui UI_DIR --work DIR --floors FLOORS.json DECK...
Prints one line per slide and the mean; writes DIR/scores.json.
"""
import argparse, json, os, shutil, subprocess, sys

import numpy as np
from skimage import color, io, transform
from skimage.metrics import structural_similarity

WIDTH = 960


def run(cmd, **kw):
    subprocess.run(cmd, check=True, capture_output=True, timeout=600, **kw)


def grey(path):
    image = io.imread(path)
    if image.ndim == 3:
        image = color.rgb2gray(image[..., :3] if image.shape[2] >= 3 else image)
    return image.astype(np.float64) / (255.0 if image.max() > 1 else 1.0)


def libreoffice_pages(deck, work):
    pdf_dir = os.path.join(work, 'pdf')
    os.makedirs(pdf_dir, exist_ok=True)
    run(['soffice', f'-env:UserInstallation=file:///tmp/lo-similarity-{os.getpid()}', '--headless',
         '--norestore', '--convert-to', 'pdf', '--outdir', pdf_dir, deck])
    pdf = os.path.join(pdf_dir, os.path.splitext(os.path.basename(deck))[0] + '.pdf')
    if not os.path.exists(pdf):
        sys.exit(f'LibreOffice wrote no PDF for {deck}')
    prefix = os.path.join(work, 'lo')
    run(['pdftoppm', '-scale-to-x', str(WIDTH), '-scale-to-y', '-1', '-png', pdf, prefix])
    pages = sorted((f for f in os.listdir(work) if f.startswith('lo-') and f.endswith('.png')),
                   key=lambda f: int(f[3:-4]))
    return [os.path.join(work, f) for f in pages]


def our_pages(cli, ui, deck, work):
    svg_dir = os.path.join(work, 'svg')
    os.makedirs(svg_dir, exist_ok=True)
    listing = subprocess.run([cli, 'slides', 'svg', deck, svg_dir], check=True, capture_output=True,
                             text=True, timeout=600).stdout
    svgs = [s['file'] for s in json.loads(listing)['slides']]
    pngs = [os.path.join(work, f'ours-{i + 1}.png') for i in range(len(svgs))]
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'rasterize_svgs.mjs')
    run(['node', script, ui] + [f'{p}={s}' for p, s in zip(pngs, svgs)])
    return pngs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--cli', required=True)
    ap.add_argument('--ui', required=True)
    ap.add_argument('--work', required=True)
    ap.add_argument('--floors', required=True)
    ap.add_argument('decks', nargs='+')
    args = ap.parse_args()
    floors = json.load(open(args.floors))
    shutil.rmtree(args.work, ignore_errors=True)
    scores, failures = {}, []
    for deck in args.decks:
        name = os.path.basename(deck)
        work = os.path.join(args.work, os.path.splitext(name)[0])
        os.makedirs(work)
        theirs = libreoffice_pages(os.path.abspath(deck), work)
        ours = our_pages(args.cli, args.ui, os.path.abspath(deck), work)
        if len(theirs) != len(ours):
            failures.append(f'{name}: LibreOffice shows {len(theirs)} slides, we draw {len(ours)}')
        floor = floors.get(name)
        if floor is None:
            failures.append(f'{name}: no floor in {args.floors}')
            floor = 1.0
        scores[name] = []
        for i, (a_path, b_path) in enumerate(zip(theirs, ours), 1):
            a, b = grey(a_path), grey(b_path)
            if a.shape != b.shape:
                b = transform.resize(b, a.shape, anti_aliasing=True)
            score = float(structural_similarity(a, b, data_range=1.0))
            scores[name].append(round(score, 4))
            mark = '' if score >= floor else f'  below the floor {floor}'
            print(f'{name} slide {i}: {score:.3f}{mark}')
            if score < floor:
                failures.append(f'{name} slide {i}: {score:.3f} < {floor}')
    every = [s for deck in scores.values() for s in deck]
    mean = sum(every) / len(every) if every else 0
    print(f'mean over {len(every)} slides: {mean:.3f}')
    json.dump({'scores': scores, 'mean': round(mean, 4)}, open(os.path.join(args.work, 'scores.json'), 'w'),
              indent=1)
    if failures:
        print('\n'.join(failures))
        sys.exit(1)


if __name__ == '__main__':
    main()
