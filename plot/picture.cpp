// The picture: its page (file, format, size, titles, axes), read from the
// keywords every routine shares, and its layers; the last one drawn is kept,
// so that /OVERPLOT draws it again with one layer more, into a whole new file.
//
// A picture is written to a temporary file beside its own and renamed over
// it only once the drawing and every write succeeded: a picture that fails
// leaves the old file as it was.
//
//     page pg; bool xr, yr;
//     read_page(request, "plot.png", &pg, &xr, &yr);
//     ... build layer l ...
//     draw_picture(pg, l, overplot, /*announce=*/true);
#define _GNU_SOURCE 1
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "plot.h"

namespace {

picture the_last; // n_layers 0 until the first picture

// clang-format off
const named_choice formats[] = {
    {".png", FORMAT_PNG},
    {".svg", FORMAT_SVG},
    {".pdf", FORMAT_PDF},
    {nullptr, 0},
};
// clang-format on

int format_of(const char *file) {
    const char *dot = std::strrchr(file, '.');
    const char *slash = std::strrchr(file, '/');
    if (dot && (!slash || dot > slash))
        for (const named_choice *f = formats; f->name; f++)
            if (strcasecmp(dot, f->name) == 0) return f->value;
    PLOT_FAIL(VYR_M_PLOT_FORMAT, file);
}

void copy_text(char *to, const char *from) { std::snprintf(to, text_size, "%s", from); }

// The file being written: a temporary beside the picture's own, written
// through a stdio stream of our own so that every failed write is seen
// (PLplot's drivers do not check them) and the stream's close, which PLplot
// makes, is seen too.
struct output {
    int fd;
    int error; // the first errno of a failed write or close, else 0
    bool closed;
    char temp[sizeof(page::file) + 16];
};
output out;

ssize_t output_write(void *cookie, const char *buf, size_t size) {
    output *o = static_cast<output *>(cookie);
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(o->fd, buf + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (!o->error) o->error = n < 0 ? errno : EIO;
            return 0;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(size);
}

int output_close(void *cookie) {
    output *o = static_cast<output *>(cookie);
    if (close(o->fd) != 0 && !o->error) o->error = errno;
    o->closed = true;
    return o->error ? -1 : 0;
}

// Opens the temporary file for path; null with errno set on failure.
FILE *open_output(const char *path) {
    // Writing over a file that may not be written is refused as a write
    // would be; the rename would not ask.
    if (access(path, F_OK) == 0 && access(path, W_OK) != 0) return nullptr;
    std::snprintf(out.temp, sizeof out.temp, "%s.XXXXXX", path);
    out.fd = mkstemp(out.temp);
    if (out.fd < 0) return nullptr;
    // mkstemp makes the file private; a picture gets the usual permissions.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(out.fd, 0666 & ~mask);
    out.error = 0;
    out.closed = false;
    cookie_io_functions_t io = {nullptr, output_write, nullptr, output_close};
    FILE *f = fopencookie(&out, "w", io);
    if (!f) {
        int e = errno;
        close(out.fd);
        unlink(out.temp);
        errno = e;
    }
    return f;
}

void clear_picture(picture &p) {
    for (int i = 0; i < p.n_layers; i++) free_layer(&p.layers[i]);
    p.n_layers = 0;
}

} // namespace

picture &last_picture() { return the_last; }

void free_layer(layer *l) {
    std::free(l->x);
    std::free(l->y);
    std::free(l->z);
    std::free(l->style);
    std::free(l->levels);
    l->x = l->y = l->z = l->levels = nullptr;
    l->style = nullptr;
}

void read_page(const page_request &r, const char *default_file, page *pg, bool *xrange_given,
               bool *yrange_given) {
    if (r.overplot) {
        if (the_last.n_layers == 0) PLOT_FAIL(VYR_M_PLOT_NOTHINGTOADD, "");
        if (the_last.n_layers >= max_layers) PLOT_FAIL(VYR_M_PLOT_TOOMANY, max_layers);
        *pg = the_last.pg;
    } else {
        *pg = page{};
        std::snprintf(pg->file, sizeof pg->file, "%s", default_file);
        pg->format = FORMAT_PNG;
        pg->width = 800;
        pg->height = 600;
    }
    if (r.file) {
        const char *file = read_text(r.file);
        if (std::strlen(file) >= sizeof pg->file - 16)
            VYR_MessageFromBlock(vyr_plot_msg_block, VYR_M_PLOT_CANNOTWRITE, VYR_MSG_IO_ERROR, file,
                                 "its name is too long");
        pg->format = format_of(file);
        std::snprintf(pg->file, sizeof pg->file, "%s", file);
    }
    if (r.size) read_size(r.size, &pg->width, &pg->height);
    if (r.title) copy_text(pg->title, read_text(r.title));
    if (r.xtitle) copy_text(pg->xtitle, read_text(r.xtitle));
    if (r.ytitle) copy_text(pg->ytitle, read_text(r.ytitle));
    if (r.xrange) read_range(r.xrange, "XRANGE", pg->xrange);
    if (r.yrange) read_range(r.yrange, "YRANGE", pg->yrange);
    *xrange_given = r.overplot || r.xrange;
    *yrange_given = r.overplot || r.yrange;
}

void draw_picture(const page &pg, const layer &l, bool overplot, bool announce) {
    FILE *f = open_output(pg.file);
    if (!f) {
        int e = errno;
        layer dropped = l;
        free_layer(&dropped);
        VYR_MessageFromBlock(vyr_plot_msg_block, VYR_M_PLOT_CANNOTWRITE, VYR_MSG_IO_ERROR, pg.file,
                             std::strerror(e));
        return;
    }
    // A new picture replaces the last one only once it is written.
    static picture previous;
    if (!overplot) {
        previous = the_last;
        the_last.n_layers = 0;
    }
    page before = the_last.pg;
    the_last.pg = pg;
    the_last.layers[the_last.n_layers++] = l;

    char why[512] = "";
    bool drawn = render(the_last, f, why, sizeof why);
    if (!out.closed) std::fclose(f); // PLplot closes it on every path it returns by
    if (drawn && !out.error && rename(out.temp, pg.file) != 0) out.error = errno;
    bool failed = !drawn || out.error;
    if (failed) {
        // The last picture stays the one last written.
        unlink(out.temp);
        free_layer(&the_last.layers[--the_last.n_layers]);
        the_last.pg = before;
        if (!overplot) the_last = previous;
    } else if (!overplot) {
        clear_picture(previous);
    }
    previous.n_layers = 0;
    if (failed) {
        if (!drawn)
            VYR_MessageFromBlock(vyr_plot_msg_block, VYR_M_PLOT_LIBRARY, VYR_MSG_IO_ERROR, pg.file, why);
        VYR_MessageFromBlock(vyr_plot_msg_block, VYR_M_PLOT_CANNOTWRITE, VYR_MSG_IO_ERROR, pg.file,
                             std::strerror(out.error));
    }
    if (announce)
        VYR_MessageFromBlock(vyr_plot_msg_block, VYR_M_PLOT_WROTE, VYR_MSG_INFO, pg.file, pg.width, pg.height);
}

VYR_VPTR kw_file, kw_size, kw_title, kw_xtitle, kw_ytitle, kw_xrange, kw_yrange;

page_request page_keywords(bool overplot) {
    return {kw_file, kw_size, kw_title, kw_xtitle, kw_ytitle, kw_xrange, kw_yrange, overplot};
}
