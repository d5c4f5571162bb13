/*
 * vyr_host.h -- the interface between the VYR host and its extension modules.
 *
 * A module includes this header and nothing else of the host. The host
 * process supplies every function declared here; the module supplies one
 * exported entry point, VYR_Load, which the host calls once after loading it:
 *
 *     int VYR_Load(void) {
 *         return VYR_SysRtnAdd(my_functions, VYR_TRUE, 2);
 *     }
 *
 * Errors never return. A message issued with VYR_MSG_ERROR or
 * VYR_MSG_IO_ERROR (and every VYR_MessageVE_ and VYR_Message_ call with
 * those actions) abandons the routine call in progress: control goes back to
 * the host, which frees the call's temporaries and keyword resources. Code
 * after such a call in a module is never reached.
 */
#ifndef VYR_HOST_H
#define VYR_HOST_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VYR_TRUE 1
#define VYR_FALSE 0

typedef int64_t VYR_MEMINT; /* sizes, element counts and dimensions */

#define VYR_MAX_ARRAY_DIM 8

/* Type codes of host values. */
#define VYR_TYP_UNDEF 0
#define VYR_TYP_BYTE 1   /* unsigned 8-bit */
#define VYR_TYP_INT 2    /* signed 16-bit */
#define VYR_TYP_LONG 3   /* signed 32-bit */
#define VYR_TYP_FLOAT 4  /* 32-bit IEEE */
#define VYR_TYP_DOUBLE 5 /* 64-bit IEEE */
#define VYR_TYP_STRING 7
#define VYR_TYP_STRUCT 8
#define VYR_TYP_INT64 9 /* signed 64-bit */

/* Flags of a host value. A value with neither VYR_V_CONST nor VYR_V_TEMP is
 * a named variable of the calling program. */
#define VYR_V_CONST 0x01   /* a constant of the program */
#define VYR_V_TEMP 0x02    /* a temporary */
#define VYR_V_ARR 0x04     /* value.arr (or value.s.arr) holds an array */
#define VYR_V_FILE 0x08    /* reserved; never set by this host */
#define VYR_V_DYNAMIC 0x10 /* owns heap memory (strings, arrays) */
#define VYR_V_STRUCT 0x20  /* a structure; VYR_V_ARR is set too */

#define VYR_V_NOT_SCALAR (VYR_V_ARR | VYR_V_FILE | VYR_V_STRUCT) /* 0x2C */
#define VYR_V_NOT_NAMED (VYR_V_CONST | VYR_V_TEMP)               /* 0x03 */

/* A string slot. s is null when slen is 0; otherwise it holds slen bytes and
 * a terminating null. */
typedef struct {
    int32_t slen;
    int16_t stype; /* host-private */
    char *s;
} VYR_STRING;

typedef struct vyr_structdef *VYR_StructDefPtr; /* opaque */

/* An array. Elements are stored contiguously, first dimension fastest.
 * Strings are stored as VYR_STRING elements, structures as their fields. */
typedef struct {
    VYR_MEMINT elt_len; /* bytes per element */
    VYR_MEMINT arr_len; /* bytes in all */
    VYR_MEMINT n_elts;
    char *data;
    uint8_t n_dim;
    VYR_MEMINT dim[VYR_MAX_ARRAY_DIM];
    void *host; /* host-private */
} VYR_ARRAY;

typedef struct {
    VYR_ARRAY *arr;
    VYR_StructDefPtr sdef;
} VYR_SREF;

typedef union {
    uint8_t c;     /* VYR_TYP_BYTE */
    int16_t i;     /* VYR_TYP_INT */
    int32_t l;     /* VYR_TYP_LONG */
    float f;       /* VYR_TYP_FLOAT */
    double d;      /* VYR_TYP_DOUBLE */
    int64_t l64;   /* VYR_TYP_INT64 */
    VYR_STRING str; /* VYR_TYP_STRING */
    VYR_ARRAY *arr; /* any type with VYR_V_ARR */
    VYR_SREF s;     /* VYR_TYP_STRUCT */
} VYR_ALLTYPES;

typedef struct VYR_VARIABLE {
    uint8_t type;
    uint8_t flags;
    VYR_ALLTYPES value;
    const char *name; /* host-private: a named variable's name */
} VYR_VARIABLE, *VYR_VPTR;

/* ---- Routines -------------------------------------------------------- */

typedef struct vyr_kw_args VYR_KW_ARGS; /* the keywords of one call; opaque */

typedef VYR_VPTR (*VYR_SYSRTN_FUN)(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);
typedef void (*VYR_SYSRTN_PRO)(int argc, VYR_VPTR argv[], VYR_KW_ARGS *argk);

typedef union {
    VYR_SYSRTN_PRO pro;
    VYR_SYSRTN_FUN fun;
} VYR_SYSRTN_UNION;

#define VYR_SYSFUN_DEF_F_KEYWORDS 2 /* the routine accepts keywords */

/* One entry of a routine table. Tables are sorted by name. */
typedef struct {
    VYR_SYSRTN_UNION funct_addr;
    const char *name; /* upper case */
    uint16_t arg_min;
    uint16_t arg_max;
    int flags;
    void *extra; /* null */
} VYR_SYSFUN_DEF;

/* Registers count routines of defs as functions (is_function 1) or
 * procedures (0). The host checks every call's positional argument count
 * against arg_min and arg_max before it calls the routine. Returns nonzero on
 * success. */
int VYR_SysRtnAdd(const VYR_SYSFUN_DEF *defs, int is_function, int count);

/* Describes a loaded module for `vyr --version`: its name and a function
 * that returns its version text, asked for only when it is shown (so that it
 * may consult the libraries the module uses). Optional for a host: a module
 * that wants to run in hosts without it declares it weak and calls it only
 * when present. */
void VYR_ModuleDescribe(const char *name, const char *(*version)(void));

/* ---- Messages -------------------------------------------------------- */

typedef struct {
    const char *name;   /* "VYR_M_..." */
    const char *format; /* printf-style: %d, %s and %N (the routine's name and ": ") */
} VYR_MSG_DEF;

typedef struct vyr_msg_block *VYR_MSG_BLOCK;

/* Message actions. */
#define VYR_MSG_ERROR 2          /* error; abandons the call */
#define VYR_MSG_IO_ERROR 3       /* error of an input/output operation; abandons the call */
#define VYR_MSG_INFO 0x80004     /* informational; shown, and the call goes on */

/* Defines a block of n messages; entry i has the code -i. Returns the
 * block's handle, or null on failure. */
VYR_MSG_BLOCK VYR_MessageDefineBlock(const char *name, int n, const VYR_MSG_DEF *defs);

/* Issues message code (0 to 1-n) of block with action; the arguments are
 * those of its format, in order. */
void VYR_MessageFromBlock(VYR_MSG_BLOCK block, int code, int action, ...);

/* The host's standard messages. */
void VYR_MessageVE_NOTSCALAR(VYR_VPTR v, int action); /* v must be a scalar */
void VYR_MessageVE_REQSTR(VYR_VPTR v, int action);    /* v must be a string */
void VYR_MessageVE_NOEXPR(VYR_VPTR v, int action);    /* v must be a named variable */
void VYR_Message_BADARRDNUM(int action);              /* more than 8 dimensions */

/* ---- Keywords -------------------------------------------------------- */

/* One entry of a keyword table. Tables are sorted by keyword, may open with
 * an entry whose keyword is "" (and whose other fields are zero) and end with
 * an entry whose keyword is null. */
typedef struct {
    const char *keyword; /* upper case */
    uint8_t type;        /* VYR_TYP_LONG, or 0 */
    int mask;            /* enabled when (mask & the call's mask) != 0 */
    int flags;
    int *specified; /* may be null: set nonzero when the keyword is present */
    void *value;    /* the target; what it points to depends on flags */
} VYR_KW_PAR;

/* Keyword flags, as combined in tables. */
#define VYR_KW_ZERO 0x4000  /* the target is cleared when the keyword is absent */
#define VYR_KW_VALUE 0x8000 /* the target receives a number */
#define VYR_KW_BYADDR 0x2000 /* the target receives a VYR_VPTR */
#define VYR_KW_INPUT 0x1000  /* ... of the caller's own value */
#define VYR_KW_BOOL 0x0001   /* ... 1 when present and nonzero, else 0 */

#define VYR_KW_F_FLAG (VYR_KW_VALUE | VYR_KW_ZERO | VYR_KW_BOOL)     /* 0xC001, target int32_t* */
#define VYR_KW_F_LONG VYR_KW_ZERO                                    /* 0x4000, target int32_t* */
#define VYR_KW_F_IN (VYR_KW_ZERO | VYR_KW_BYADDR | VYR_KW_INPUT)     /* 0x7000, target VYR_VPTR* */
#define VYR_KW_F_OUT (VYR_KW_ZERO | VYR_KW_BYADDR)                   /* 0x6000, target VYR_VPTR* */

/* Processes the keywords of a call against kw_list, enabling the entries
 * whose mask shares a bit with mask. Copies the argc positional arguments to
 * plain_args (when not null) and returns argc. *free_required is set when
 * VYR_KWFree is due before the routine returns. Keyword names match
 * case-insensitively and by unique prefix; an unknown, ambiguous or disabled
 * keyword is an error. */
int VYR_KWProcessByAddr(int argc, VYR_VPTR *argv, VYR_KW_ARGS *argk, const VYR_KW_PAR *kw_list,
                        VYR_VPTR *plain_args, int mask, int *free_required);

/* Releases what the last keyword processing of the call made. */
void VYR_KWFree(void);

/* ---- Values ---------------------------------------------------------- */

int32_t VYR_LongScalar(VYR_VPTR v);      /* v as a LONG; errors for arrays, structures, undefined */
void VYR_VarEnsureSimple(VYR_VPTR v);    /* returns only for a defined scalar that is no structure */
const char *VYR_VarName(VYR_VPTR v);     /* "NAME" of a named variable, else "<Expression>" */

/* v itself when it already has type, else a new temporary holding v
 * converted (same shape). */
VYR_VPTR VYR_VarTypeConvert(VYR_VPTR v, int type);

/* argv[0] converted to BYTE, as VYR_VarTypeConvert does, except that a
 * string gives its characters (a BYTE vector; the empty string the BYTE
 * scalar 0). argc is 1. */
VYR_VPTR VYR_CvtByte(int argc, VYR_VPTR *argv);

VYR_VPTR VYR_Gettmp(void);              /* a temporary of type VYR_TYP_UNDEF, for the caller to fill */
void VYR_Deltmp(VYR_VPTR v);             /* frees a temporary; ignores anything else */
void VYR_VarCopy(VYR_VPTR src, VYR_VPTR dst); /* moves src, a temporary, into dst and frees src */

void VYR_StrStore(VYR_STRING *s, const char *text); /* replaces the slot's text with a copy */
void VYR_StoreScalar(VYR_VPTR dest, int type, const VYR_ALLTYPES *value);
VYR_VPTR VYR_StrToSTRING(const char *text); /* a new temporary string */

/* Array initialisation. */
#define VYR_ARR_INI_NOP 0  /* contents left as the allocator gives them */
#define VYR_ARR_INI_ZERO 1 /* zero-filled */

/* New temporary arrays; they return the address of the data. */
char *VYR_MakeTempVector(int type, VYR_MEMINT n, int init, VYR_VPTR *result);
char *VYR_MakeTempArray(int type, int n_dim, const VYR_MEMINT dims[], int init, VYR_VPTR *result);

/* ---- Structures ------------------------------------------------------ */

/* One field of a structure definition; a null name ends the list. dims is
 * null for a scalar field, else dims[0] is the number of dimensions and
 * dims[1..] the dimensions. Fields are laid out in order, each aligned to its
 * element's size (VYR_STRING to 8), so a module may mirror the layout with a
 * C struct. */
typedef struct {
    const char *name;
    VYR_MEMINT *dims;
    int type;
    uint8_t flags; /* 0 */
} VYR_STRUCT_TAG_DEF;

/* A structure definition; name null makes it anonymous. The host frees an
 * anonymous definition with the last value that uses it. */
VYR_StructDefPtr VYR_MakeStruct(const char *name, const VYR_STRUCT_TAG_DEF *tags);

/* New temporary structure arrays, zero-filled when zero is nonzero; they
 * return the address of the data. */
char *VYR_MakeTempStructVector(VYR_StructDefPtr sdef, VYR_MEMINT n, VYR_VPTR *result, int zero);
char *VYR_MakeTempStruct(VYR_StructDefPtr sdef, int n_dim, VYR_MEMINT *dims, VYR_VPTR *result,
                         int zero);

/* The field of the structure s named name (any case), as s.NAME gives it: a
 * new temporary. Null when s is no structure or has no such field. */
VYR_VPTR VYR_StructField(VYR_VPTR s, const char *name);

/* ---- Arrays kept across calls ------------------------------------------ */

/* Takes the array out of v (a named variable or a temporary, holding an array
 * of numbers), leaving v undefined, and hands it to the caller, who keeps it
 * as long as it likes and ends with VYR_ArrayGive or VYR_ArrayFree. Returns
 * null, and leaves v, for anything else (a scalar, a string or structure
 * array, a constant of the program). */
VYR_ARRAY *VYR_ArrayTake(VYR_VPTR v);

/* Makes a taken array of type the value of dst, replacing what dst held. */
void VYR_ArrayGive(VYR_VPTR dst, int type, VYR_ARRAY *a);

/* Frees a taken array (nothing for null). */
void VYR_ArrayFree(VYR_ARRAY *a);

/* ---- Structure fields -------------------------------------------------- */

/* One field of a structure definition, as VYR_StructFieldAt describes it. */
typedef struct {
    const char *name; /* upper case; valid while the definition lives */
    int type;
    int n_dim; /* 0 for a scalar field */
    VYR_MEMINT dim[VYR_MAX_ARRAY_DIM];
    VYR_MEMINT n_elts;
    VYR_MEMINT offset; /* bytes from the start of an element */
} VYR_STRUCT_FIELD;

/* Describes field i (from 0) of sdef into *field and returns nonzero; returns
 * 0, leaving *field, when sdef has no field i. */
int VYR_StructFieldAt(VYR_StructDefPtr sdef, int i, VYR_STRUCT_FIELD *field);

#ifdef __cplusplus
}
#endif

#endif
