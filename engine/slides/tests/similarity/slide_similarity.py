#!/usr/bin/python3
"""Per-slide similarity of our drawings to LibreOffice's rendering of the same deck.

LibreOffice turns the deck into a PDF whose pages pdftoppm rasterises at 960 pixels wide;
the engine's CLI draws each slide as SVG, which headless Chromium rasterises at the same
size. Each pair is compared in greyscale by SSIM (1.0 = identical).

  slide_similarity.py --cli ENGINE --deck DECK --floors 0.8,0.75,… --work DIR [--json OUT]
                      [--width PIXELS]   (960 by default; less for very tall pages)

Exits 0 when every slide reaches its floor (the last floor stands for any further slide),
1 when one does not, 77 when a tool is missing (the test is then reported as skipped).
"""
import argparse, glob, json, os, shutil, subprocess, sys


def need(tool):
    path = shutil.which(tool)
    if not path:
        print(f'skipped: {tool} is not installed')
        sys.exit(77)
    return path


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--cli', required=True)
    ap.add_argument('--deck', required=True)
    ap.add_argument('--floors', required=True)
    ap.add_argument('--work', required=True)
    ap.add_argument('--json')
    ap.add_argument('--width', default='960', help='pixels across both pictures')
    args = ap.parse_args()
    try:
        import numpy as np
        from skimage.io import imread
        from skimage.color import rgb2gray, rgba2rgb
        from skimage.metrics import structural_similarity
        from skimage.transform import resize
    except ImportError:
        print('skipped: python3-skimage is not installed')
        sys.exit(77)
    soffice, pdftoppm = need('soffice'), need('pdftoppm')
    chromium = shutil.which('chromium') or need('chromium-browser')

    name = os.path.splitext(os.path.basename(args.deck))[0]
    work = os.path.join(args.work, name)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    subprocess.run([soffice, f'-env:UserInstallation=file:///tmp/lo-similarity-{os.getpid()}',
                    '--headless', '--norestore', '--convert-to', 'pdf', '--outdir', work, args.deck],
                   check=True, capture_output=True, timeout=180)
    pdf = os.path.join(work, name + '.pdf')
    if not os.path.exists(pdf):
        sys.exit(f'LibreOffice wrote no PDF for {args.deck}')
    subprocess.run([pdftoppm, '-scale-to-x', args.width, '-scale-to-y', '-1', '-png', pdf,
                    os.path.join(work, 'lo')], check=True, timeout=120)
    reference = sorted(glob.glob(os.path.join(work, 'lo-*.png')))

    svg_dir = os.path.join(work, 'svg')
    listing = subprocess.run([args.cli, 'slides', 'svg', args.deck, svg_dir], check=True,
                             capture_output=True, text=True, timeout=120).stdout
    drawings = [s['file'] for s in json.loads(listing)['slides']]
    if len(drawings) != len(reference):
        sys.exit(f'{len(drawings)} drawings for {len(reference)} LibreOffice pages')

    def grey(path):
        image = imread(path)
        if image.ndim == 3 and image.shape[2] == 4:
            image = rgba2rgb(image)
        return rgb2gray(image) if image.ndim == 3 else image / 255.0

    floors = [float(f) for f in args.floors.split(',')]
    scores, failed = [], False
    for i, (svg, ref_png) in enumerate(zip(drawings, reference)):
        ref = grey(ref_png)
        height, width = ref.shape
        ours_png = os.path.join(work, f'ours-{i + 1}.png')
        page = os.path.join(work, f'ours-{i + 1}.html')
        with open(page, 'w', encoding='utf-8') as out:
            out.write('<!doctype html><html><body style="margin:0;background:#fff">'
                      f'<img src="file://{os.path.abspath(svg)}" style="display:block;width:{width}px;'
                      f'height:{height}px"></body></html>')
        subprocess.run([chromium, '--headless', '--no-sandbox', '--disable-gpu', '--hide-scrollbars',
                        '--allow-file-access-from-files', f'--user-data-dir={work}/chromium',
                        f'--window-size={width},{height}', f'--screenshot={ours_png}',
                        'file://' + os.path.abspath(page)],
                       check=True, capture_output=True, timeout=120)
        ours = grey(ours_png)
        if ours.shape != ref.shape:
            ours = resize(ours, ref.shape, anti_aliasing=True)
        score = float(structural_similarity(ref, ours, data_range=1.0))
        floor = floors[min(i, len(floors) - 1)]
        scores.append(score)
        verdict = 'ok' if score >= floor else 'BELOW FLOOR'
        failed |= score < floor
        print(f'{name} slide {i + 1}: SSIM {score:.3f} (floor {floor:.2f}) {verdict}')
    if scores:
        print(f'{name} mean SSIM {sum(scores) / len(scores):.3f}')
    if args.json:
        with open(args.json, 'w') as out:
            json.dump({'deck': name, 'scores': scores}, out)
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
