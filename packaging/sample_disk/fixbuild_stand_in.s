# The sample disk's fixbuild.exe: a DOS program that prints one line saying
# what it is and ends with status 0, so that a player who starts it from the
# sample disk, or from an installation made from it, sees why nothing was
# built. The build assembles this file with the compiler's own assembler
# and keeps the bytes of .text alone: they are the whole file, header and
# all, with no linker in between.
#
# The code names no segment and no absolute address (the message's offset is
# a difference of two labels), so the program needs no relocation, and each
# size in the header is worked out by the assembler from the labels, so that
# it cannot disagree with the bytes.

	.code16
	.text

header:
	.ascii	"MZ"			# the signature of a DOS executable
	.word	(image_end - header) % 512	# bytes used in the last 512-byte page
	.word	(image_end - header + 511) / 512	# 512-byte pages in the file
	.word	0			# relocation entries: none
	.word	(code - header) / 16	# the header's size in paragraphs
	.word	stack_paragraphs	# paragraphs needed beyond the image
	.word	stack_paragraphs	# paragraphs wanted at most beyond it
	.word	0			# SS, relative to the image: the image's own
	.word	(image_end - code) + stack_paragraphs * 16	# SP: the top of that memory
	.word	0			# checksum: DOS does not check it
	.word	0			# IP: the first instruction
	.word	0			# CS, relative to the image: the image's own
	.word	0x1c			# where the (empty) relocation table starts
	.word	0			# overlay number: the main program
	.balign	16, 0			# the header fills whole paragraphs

	.set	stack_paragraphs, 0x20	# 512 bytes of stack above the image

code:
	# DOS starts an .exe with DS on its program segment prefix; the message
	# is in the code's own segment.
	push	%cs
	pop	%ds
	mov	$0x09, %ah		# write a string that ends in '$'
	mov	$(message - code), %dx
	int	$0x21
	mov	$0x4c00, %ax		# end the program, status 0
	int	$0x21

message:
	.ascii	"This is the Vantrel sample disk's stand-in for fixbuild.exe; it builds nothing.\r\n$"

	# COFF objects end their sections on 16 bytes; ending the image on a
	# paragraph gives the same bytes from every toolchain.
	.balign	16, 0
image_end:
