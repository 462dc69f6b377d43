// The sequence of one encoding: plan, follow the plan, encode, settle.
#include "encode/encoding.h"

#include <cstring>

namespace {

// Where the sequence stands. A stage that waits on the caller is named
// after what it waits for.
enum Stage {
    PLAN_READ,     // a file: read the next block back from the end, or end the plan
    PLAN_GOT,      // a file: a block read for the plan
    FILE_READ,     // a file: read the next block from where the text has got to
    FILE_GOT,      // a file: a block read for the text
    FILE_ENCODE,   // a file: encode the block read
    STREAM_READ,   // a stream: fill what is held
    STREAM_GOT,    // a stream: bytes read
    FRONT_ENCODE,  // a stream: encode the first block held, freely
    TAIL_PLAN,     // a stream has ended: plan what is held
    TAIL_ENCODE,   // a stream: encode what is held, as planned
    FINISH,        // end the text
    END,
};

void start(Encoding* encoding, const EncodingChoices* choices, bool from_file, std::uint64_t size) {
    encoding->choices = *choices;
    EncodingChoices* own = &encoding->choices;
    if (own->block == 0 || own->block > READ_BLOCK) own->block = READ_BLOCK;
    if (own->piece == 0 || own->piece > ENCODE_PIECE) own->piece = ENCODE_PIECE;
    encoder_start(&encoding->encoder, encoding->text, own->width, own->crlf);
    encoding->from_file = from_file;
    encoding->size = size;
    encoding->offset = size;
    encoding->held = 0;
    encoding->done = 0;
    encoding->padding = 0;
    encoding->whole = true;
    encoding->stopped = false;
    encoding->text_given = false;
    encoding->given_for = 0;
    if (from_file) plan_start(&encoding->plan, size);
    encoding->stage = from_file ? PLAN_READ : STREAM_READ;
}

EncodingRequest read_request(EncodingStep step, unsigned char* bytes, std::size_t size, std::uint64_t offset) {
    return EncodingRequest{step, bytes, nullptr, size, offset};
}

// Hands over the text made so far, if there is any; it is written by the
// time encoding_next is called again.
bool give_text(Encoding* encoding, EncodingRequest* request) {
    if (encoding->encoder.layout.count == 0) return false;
    *request = EncodingRequest{EncodingStep::Write, nullptr, encoding->text, encoding->encoder.layout.count, 0};
    encoding->text_given = true;
    encoding->given_for = encoder_shown(&encoding->encoder);
    return true;
}

// Follows the plan made, aimed from the residue the text has reached;
// returns whether the sequence goes on: with choices.exact, not if the
// planned end gains zero bytes.
bool follow_plan(Encoding* encoding) {
    encoding->padding = plan_aim(&encoding->plan, encoding->encoder.residue);
    encoder_follow(&encoding->encoder, &encoding->plan);
    if (encoding->choices.exact && encoding->padding > 0) {
        encoding->stopped = true;
        encoding->stage = END;
        return false;
    }
    return true;
}

// Encodes the next piece of block[done, until); returns whether it did.
bool encode_piece(Encoding* encoding, std::size_t until) {
    if (encoding->done >= until) return false;
    std::size_t piece = until - encoding->done;
    if (piece > encoding->choices.piece) piece = encoding->choices.piece;
    encode(&encoding->encoder, encoding->block + encoding->done, piece);
    encoding->done += piece;
    return true;
}

}  // namespace

void encoding_start_file(Encoding* encoding, const EncodingChoices* choices, std::uint64_t size) {
    start(encoding, choices, true, size);
}

void encoding_start_stream(Encoding* encoding, const EncodingChoices* choices) { start(encoding, choices, false, 0); }

EncodingRequest encoding_next(Encoding* encoding) {
    if (encoding->text_given) encoding->encoder.layout.count = 0;
    encoding->text_given = false;
    // A read that was never answered brought nothing.
    if (encoding->stage == PLAN_GOT || encoding->stage == FILE_GOT || encoding->stage == STREAM_GOT)
        encoding_got(encoding, 0);
    std::size_t block = encoding->choices.block;
    EncodingRequest request;
    for (;;) {
        switch (encoding->stage) {
            case PLAN_READ: {
                if (encoding->offset > 0 && !plan_settled(&encoding->plan)) {
                    std::size_t part = encoding->offset < block ? static_cast<std::size_t>(encoding->offset) : block;
                    encoding->offset -= part;
                    encoding->stage = PLAN_GOT;
                    return read_request(EncodingStep::ReadAt, encoding->block, part, encoding->offset);
                }
                plan_finish(&encoding->plan, 0);
                if (!follow_plan(encoding)) break;
                encoding->offset = 0;
                encoding->stage = FILE_READ;
                break;
            }
            case FILE_READ:
                encoding->stage = FILE_GOT;
                return read_request(EncodingStep::ReadAt, encoding->block, block, encoding->offset);
            case FILE_ENCODE:
                if (encode_piece(encoding, encoding->held)) {
                    if (give_text(encoding, &request)) return request;
                    break;
                }
                if (encoding->held < block) {
                    encoding->stage = FINISH;
                } else {
                    encoding->offset += block;
                    encoding->stage = FILE_READ;
                }
                break;
            case STREAM_READ:
                encoding->stage = STREAM_GOT;
                return read_request(EncodingStep::Read, encoding->block + encoding->held, 2 * block - encoding->held,
                                    0);
            case FRONT_ENCODE:
                if (encode_piece(encoding, block)) {
                    if (give_text(encoding, &request)) return request;
                    break;
                }
                encoder_settle(&encoding->encoder);
                encoding->held -= block;
                std::memmove(encoding->block, encoding->block + block, encoding->held);
                encoding->stage = STREAM_READ;
                break;
            case TAIL_PLAN: {
                std::uint64_t at = encoding->encoder.position;
                plan_start(&encoding->plan, at + encoding->held);
                plan_scan(&encoding->plan, encoding->block, encoding->held, at);
                plan_finish(&encoding->plan, at);
                encoding->whole = at == 0;
                if (!follow_plan(encoding)) break;
                encoding->done = 0;
                encoding->stage = TAIL_ENCODE;
                break;
            }
            case TAIL_ENCODE:
                if (encode_piece(encoding, encoding->held)) {
                    if (give_text(encoding, &request)) return request;
                    break;
                }
                encoding->stage = FINISH;
                break;
            case FINISH:
                encoding->padding = encoder_finish(&encoding->encoder);
                encoding->stage = END;
                if (give_text(encoding, &request)) return request;
                break;
            default:
                return EncodingRequest{EncodingStep::End, nullptr, nullptr, 0, 0};
        }
    }
}

void encoding_got(Encoding* encoding, std::size_t count) {
    std::size_t block = encoding->choices.block;
    switch (encoding->stage) {
        case PLAN_GOT:
            plan_scan(&encoding->plan, encoding->block, count, encoding->offset);
            encoding->stage = PLAN_READ;
            break;
        case FILE_GOT:
            encoding->held = count;
            encoding->done = 0;
            encoding->stage = FILE_ENCODE;
            break;
        case STREAM_GOT:
            encoding->held += count;
            encoding->done = 0;
            encoding->stage = encoding->held < 2 * block ? TAIL_PLAN : FRONT_ENCODE;
            break;
        default:
            break;
    }
}
